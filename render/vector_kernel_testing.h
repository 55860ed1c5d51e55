// What tests and benchmarks reach of each vector kernel beyond a render: its
// sine, a render with another sine, guarded or not, and a render that leaves
// out one step. Included by the kernel, which defines it, and by
// render/render_testing.cpp, never by what the program renders with.
#pragma once

#include <cstdint>

#include "render/instrument.h"
#include "render/renderer.h"
#include "render/vector_kernel.h"

// A sine over a block: sines[i] = sin(phases[i]) for i < count, count a
// multiple of 4, within a known error wherever |phase| <= VectorPhaseLimit.
using BlockSineFunction = void (*)(const double* phases, double* sines, int32_t count);

// A step of the vector kernel that a benchmark can leave out, to see what
// it costs; the bytes are then wrong, and no sample is taken again (which the
// whole kernel does for about 3 in 100,000 of the built-in sounds' samples).
// None leaves the kernel whole.
enum class KernelStep {
    None,
    Envelopes,     // looked up for a render's first stretch only, and kept (a group
                   // silent there stays silent, so its cost is an upper bound)
    Wrap,          // the phases stepped with no wrap at two pi
    Sine,          // each term the phase itself times its amplitude
    Transpose,     // the terms summed as they lie, a partial to a lane
    PartialOrder,  // each sample's terms summed in two chains, not one
    Bytes,         // the sums kept, no byte made of them
    Guard,         // no bound, no check
    Sound,         // all of the above but the look-ups and the phase steps
    PhaseSteps,    // all of the above but the phase steps: their serial chains alone
};

struct VectorKernelTesting {
    BlockSineFunction sines;  // the kernel's own sine, over a block
    double sineError;         // most that it and sin() can differ
    // Renders with another sine of the given error; unguarded, it takes no
    // sample again with sin().
    void (*renderWithSine)(BlockSineFunction sine, double sineError, bool guarded, Instrument instrument,
                           uint8_t* buffer, int32_t sampleCount, double (&phases)[PhaseTableSize]);
    // Renders with the kernel's own sine, leaving out one step.
    void (*renderWithout)(KernelStep step, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                          double (&phases)[PhaseTableSize]);
};
