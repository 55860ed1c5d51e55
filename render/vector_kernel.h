// What each vector kernel built into the renderer offers it. One source,
// render/vector_kernel.cpp, is compiled once per vector unit of the processor
// family (render/CMakeLists.txt), each copy in a namespace of its own.
#pragma once

#include <cstdint>

#include "render/instrument.h"
#include "render/render_paths.h"
#include "render/renderer.h"

// Phases beyond this size (radians) are rendered on the exact path.
inline constexpr double VectorPhaseLimit = 1e5;

// What tests and benchmarks reach of a kernel (render/vector_kernel_testing.h).
struct VectorKernelTesting;

struct VectorKernel {
    // Renders as RenderInstrumentWithPhases does.
    void (*render)(Instrument instrument, uint8_t* buffer, int32_t sampleCount, double (&phases)[PhaseTableSize]);
    const VectorKernelTesting* testing;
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
