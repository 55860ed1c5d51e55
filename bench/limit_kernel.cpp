// The limit kernel (bench/limit_kernel.h), compiled for each vector unit as
// the renderer's vector kernel is.
#include "bench/limit_kernel.h"

#include "render/vector_lanes.h"
#if defined(__aarch64__)
#include "render/vector_sine_advsimd.h"
#else
#include "render/vector_sine_x86.h"
#endif

namespace TIMBROLA_KERNEL_NAMESPACE {
namespace {

// Vectors of samples that hold a millisecond's 23.
constexpr int Accumulators = (23 + Width - 1) / Width;

// a b + c, fused where the unit has it.
inline Lanes MultiplyAdd(Lanes a, Lanes b, Lanes c) {
#if defined(__aarch64__)
    return a * b + c;
#else
    return FusedMultiplyAdd(a, b, c);
#endif
}

}  // namespace

void LimitSums(const LimitWork& work, double* sums) {
    Lanes offsets[Accumulators];
    for (int a = 0; a < Accumulators; ++a) {
        for (int l = 0; l < Width; ++l) {
            offsets[a][l] = a * Width + l;
        }
    }
    int32_t k = 0;
    for (const LimitWork::Millisecond& millisecond : work.milliseconds) {
        Lanes sum[Accumulators] = {};
        for (const int32_t end = k + millisecond.partials; k < end; ++k) {
            const Lanes phase = Broadcast(work.phase[k]);
            const Lanes step = Broadcast(work.step[k]);
            const Lanes amplitude = Broadcast(work.amplitude[k]);
#pragma GCC unroll 8
            for (int a = 0; a < Accumulators; ++a) {
                if (a * Width < millisecond.count) {
                    sum[a] = MultiplyAdd(Sine(MultiplyAdd(offsets[a], step, phase)), amplitude, sum[a]);
                }
            }
        }
        for (int a = 0; a < Accumulators; ++a) {
            if (a * Width < millisecond.count) {
                __builtin_memcpy(sums + millisecond.first + a * Width, &sum[a], sizeof sum[a]);
            }
        }
    }
}

}  // namespace TIMBROLA_KERNEL_NAMESPACE
