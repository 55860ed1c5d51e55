// The vector path for aarch64, whose AdvSIMD unit every such CPU has.
#include <arm_neon.h>
#include <sleef.h>

#include "render/vector_paths.h"
constexpr int VectorWidth = 4;
#include "render/vector_render.h"

namespace {

// SLEEF's sine two lanes at a time, for the vector path's four.
struct AdvSimdSine {
    Lanes operator()(Lanes phases) const {
        double in[Width];
        double out[Width];
        __builtin_memcpy(in, &phases, sizeof in);
        vst1q_f64(out, Sleef_sind2_u35advsimd(vld1q_f64(in)));
        vst1q_f64(out + 2, Sleef_sind2_u35advsimd(vld1q_f64(in + 2)));
        Lanes sines;
        __builtin_memcpy(&sines, out, sizeof sines);
        return sines;
    }
};

}  // namespace

void SineAdvSimd(const double* phases, double* sines, int32_t count) {
    for (int32_t i = 0; i < count; i += 2) {
        vst1q_f64(sines + i, Sleef_sind2_u35advsimd(vld1q_f64(phases + i)));
    }
}

void RenderVectorAdvSimd(const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer,
                         int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    RenderVector<AdvSimdSine>(SineAdvSimd, sine, guard, instrument, buffer, sampleCount, phases);
}
