// The aarch64 vector kernel's sine: SLEEF's, two lanes at a time.
#pragma once

#include <arm_neon.h>
#include <sleef.h>

#include "render/vector_lanes.h"

namespace TIMBROLA_KERNEL_NAMESPACE {

// Most that SLEEF's 3.5-ulp sine and libm's sin() (below 1 ulp) can differ,
// taken generously: 3.5 + 1 ulp of 1.0 is below 1e-15.
inline constexpr double SineError = 1e-14;

// sin(x) of every lane.
inline Lanes Sine(Lanes x) {
    double in[Width];
    double out[Width];
    __builtin_memcpy(in, &x, sizeof in);
    for (int half = 0; half < Width; half += 2) {
        vst1q_f64(out + half, Sleef_sind2_u35advsimd(vld1q_f64(in + half)));
    }
    Lanes sines;
    __builtin_memcpy(&sines, out, sizeof sines);
    return sines;
}

// The amplitudes a of a group's partials, for WeightedSine.
struct SineWeights {
    Lanes amplitude;
};

inline SineWeights WeighSine(Lanes amplitude) {
    return {amplitude};
}

// a sin(x) of every lane: the sine times a.
inline Lanes WeightedSine(Lanes x, const SineWeights& w) {
    return Sine(x) * w.amplitude;
}

}  // namespace TIMBROLA_KERNEL_NAMESPACE
