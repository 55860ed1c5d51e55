// Instruments built for tests: the records of an Instrument together with the
// storage they point into, and seeded random tables that keep the invariants
// of the built-in ones (times strictly increasing from 1 ms to the duration,
// amplitudes 0 to 445 starting with (1, 0) and ending with 0, frequencies
// 0 to 6,583 Hz).
#pragma once

#include <cstdint>
#include <vector>

#include "render/instrument.h"

// The two envelopes of one partial, as (time ms, value) points.
struct PartialEnvelopes {
    std::vector<EnvelopePoint> amplitude;  // relative units
    std::vector<EnvelopePoint> frequency;  // hertz
};

// An Instrument and the arrays it refers to; movable, not copyable, since the
// records point into its own storage.
struct TestInstrument {
    std::vector<PartialEnvelopes> envelopes;  // the points, per partial
    std::vector<Partial> partials;            // records pointing into envelopes
    Instrument instrument{};                  // the value handed to the renderer

    TestInstrument() = default;
    TestInstrument(TestInstrument&&) = default;
    TestInstrument& operator=(TestInstrument&&) = default;
    TestInstrument(const TestInstrument&) = delete;
    TestInstrument& operator=(const TestInstrument&) = delete;
};

// Builds an instrument of the given duration (ms) from its partials' envelopes.
TestInstrument MakeInstrument(int16_t duration, std::vector<PartialEnvelopes> envelopes);

// A random instrument that keeps the invariants, the same for the same seed.
// Its partials mix plain envelopes with ones that stress the lookup: runs of
// breakpoints 1 ms apart, long silent stretches while the frequency goes on,
// 0 Hz stretches, and held frequencies that divide 22,050 Hz, which bring the
// phase back to the wrap point every few samples.
TestInstrument GenerateInstrument(uint32_t seed);
