// Additive renderer: turns an Instrument into unsigned 8-bit samples at
// 22,050 samples per second, one sine oscillator per partial index.
// The oscillator phases (radians) live in a phase table; a run of the program
// owns one for its whole length and binds it, so a render continues each
// partial index from where the previous render left it.
#pragma once

#include <cstdint>

#include "render/instrument.h"

// Samples per second of every rendered sound.
inline constexpr int32_t SampleRate = 22050;

// Two pi as the renderer defines it (2 x 3.14159), in radians: the wrap point
// of every phase.
inline constexpr double TwoPi = 6.28318;

// Phase advance of one hertz over one sample, in radians.
inline constexpr double PhaseStepPerHertz = TwoPi / SampleRate;

// Entries in a phase table; no instrument may have more partials.
inline constexpr int PhaseTableSize = 21;

// One phase (radians) per partial index, all zero when made.
struct PhaseTable {
    double phases[PhaseTableSize] = {};
};

// Binds a table for the life of the scope: RenderInstrument continues from it
// there. Bindings nest; the one before is bound again when the scope ends.
// The binding is the process's, not a thread's: renders run on one thread.
class PhaseTableBinding {
public:
    explicit PhaseTableBinding(PhaseTable& table);
    ~PhaseTableBinding();
    PhaseTableBinding(const PhaseTableBinding&) = delete;
    PhaseTableBinding& operator=(const PhaseTableBinding&) = delete;

private:
    PhaseTable* previous_;
};

// Returns sin(phase), then advances phase by frequency (Hz) for one sample
// and wraps it once into [0, two pi).
double NextPartialSample(double frequency, double& phase);

// Fills buffer[0 .. sampleCount - 1] with the instrument's samples;
// 127 is silence, and every sample is 127 when the amplitude peaks sum to 0.
// Continues from the bound phase table; with none bound it is a fault of the
// caller, and the process aborts saying so. Partials past PhaseTableSize are
// left out.
void RenderInstrument(Instrument instrument, uint8_t* buffer, int32_t sampleCount);

// Renders as RenderInstrument does, but starts from and leaves its phases in
// the caller's table instead of the bound one, which it does not touch.
void RenderInstrumentWithPhases(Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                                double (&phases)[PhaseTableSize]);
