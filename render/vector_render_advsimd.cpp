// The vector path for aarch64, whose AdvSIMD unit every such CPU has.
#include <arm_neon.h>
#include <sleef.h>

#include "render/vector_paths.h"
#include "render/vector_render.h"

void SineAdvSimd(const double* phases, double* sines, int32_t count) {
    for (int32_t i = 0; i < count; i += 2) {
        vst1q_f64(sines + i, Sleef_sind2_u35advsimd(vld1q_f64(phases + i)));
    }
}

void RenderVectorAdvSimd(const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer,
                         int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    RenderVector(sine, guard, instrument, buffer, sampleCount, phases);
}
