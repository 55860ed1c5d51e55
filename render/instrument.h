// The description of a sound: sine partials, each with a piecewise-linear
// amplitude envelope and frequency envelope over time in milliseconds.
// The three built-in instruments are constant data shared by the whole program.
#pragma once

#include <cstdint>

// One breakpoint of an envelope.
struct EnvelopePoint {
    int16_t time;   // milliseconds from the start of the sound
    int16_t value;  // amplitude in relative units, or frequency in hertz
};

// One sine component with its two envelopes.
struct Partial {
    int16_t ampPointCount;            // points in the amplitude envelope
    const EnvelopePoint* ampPoints;   // the amplitude envelope
    int16_t freqPointCount;           // points in the frequency envelope
    const EnvelopePoint* freqPoints;  // the frequency envelope
};

// One sound; small enough to pass by value, its arrays are static and shared.
struct Instrument {
    int16_t duration;         // milliseconds
    int16_t partialCount;     // entries in partials
    const Partial* partials;  // position in this array is the partial index
};

// Number of built-in instruments: Trumpet, Oboe, Clarinet, always in that order.
inline constexpr int BuiltInInstrumentCount = 3;

// The built-in instruments, in the order Trumpet, Oboe, Clarinet.
extern const Instrument Instruments[3];

// The sound file of each built-in instrument, parallel to Instruments.
extern const char* const SoundFileNames[3];
