// The tests' way into the vector kernels.
#include "render/render_testing.h"

BlockSine PathSine(RenderPath path) {
    // BuiltKernel throws for Exact too, before testing is read; RenderOnPath handles Exact itself.
    const VectorKernelTesting& kernel = *BuiltKernel(path).testing;
    return {kernel.sines, kernel.sineError};
}

void RenderWithBlockSine(RenderPath path, const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer,
                         int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    // The error bound is passed even with Guard::Off; only the flag tells the kernel whether to
    // check samples.
    BuiltKernel(path).testing->renderWithSine(sine.compute, sine.maxError, guard == Guard::On, instrument, buffer,
                                              sampleCount, phases);
}

void RenderWithout(RenderPath path, KernelStep step, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                   double (&phases)[PhaseTableSize]) {
    // BuiltKernel checks only that the path is built in, so the caller must make sure this CPU can
    // run it.
    BuiltKernel(path).testing->renderWithout(step, instrument, buffer, sampleCount, phases);
}
