// The phase step of the vector kernels, a partial to each lane, shared by
// the renderer's kernel and the render benchmark's floor kernel so that both
// run the same serial chain.
#pragma once

#include "render/renderer.h"
#include "render/vector_lanes.h"

namespace TIMBROLA_KERNEL_NAMESPACE {

// Steps the phases, as synthesis::Advance does: phase + step, less two pi
// where that reaches two pi. The comparison and the subtraction both start
// from the sum, so that each step of a phase's serial chain waits for one
// addition, one of them and a blend.
inline Lanes StepPhase(Lanes phase, Lanes step) {
    const Lanes stepped = phase + step;
    Lanes wrapped = stepped - TwoPi;
#if defined(__x86_64__)
    // Computed on its own: folded into a subtraction under the comparison's
    // mask, as the compiler would, it saves an operation but adds its latency
    // to the chain's, and an AVX-512 render took 1.06 times as long.
    asm("" : "+v"(wrapped));
#endif
    return stepped >= TwoPi ? wrapped : stepped;
}

}  // namespace TIMBROLA_KERNEL_NAMESPACE
