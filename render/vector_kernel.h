// What each vector kernel built into the renderer offers it. One source,
// render/vector_kernel.cpp, is compiled once per vector unit of the processor
// family (render/CMakeLists.txt), each copy in a namespace of its own.
#pragma once

#include <cstdint>

#include "render/instrument.h"
#include "render/render_paths.h"
#include "render/renderer.h"

// A sine over a block: sines[i] = sin(phases[i]) for i < count, count a
// multiple of 4, within a known error wherever |phase| <= VectorPhaseLimit.
using BlockSineFunction = void (*)(const double* phases, double* sines, int32_t count);

// Phases beyond this size (radians) are rendered on the exact path.
inline constexpr double VectorPhaseLimit = 1e5;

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
};

struct VectorKernel {
    // Renders as RenderInstrumentWithPhases does, with the kernel's own sine.
    void (*render)(Instrument instrument, uint8_t* buffer, int32_t sampleCount, double (&phases)[PhaseTableSize]);
    BlockSineFunction sines;  // the kernel's own sine, over a block
    double sineError;         // most that it and sin() can differ
    // Renders with another sine of the given error; unguarded, it takes no
    // sample again with sin(). For tests.
    void (*renderWithSine)(BlockSineFunction sine, double sineError, bool guarded, Instrument instrument,
                           uint8_t* buffer, int32_t sampleCount, double (&phases)[PhaseTableSize]);
    // Renders with the kernel's own sine, leaving out one step. For benchmarks.
    void (*renderWithout)(KernelStep step, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                          double (&phases)[PhaseTableSize]);
};

// The kernels, each defined only where the build makes it.
namespace kernel_avx2 {
extern const VectorKernel Kernel;  // x86-64 with AVX2 and FMA
}
namespace kernel_avx512 {
extern const VectorKernel Kernel;  // x86-64 with AVX-512
}
namespace kernel_advsimd {
extern const VectorKernel Kernel;  // aarch64
}

// The kernel of a vector path; throws std::invalid_argument where this
// program has none for it.
const VectorKernel& BuiltKernel(RenderPath path);
