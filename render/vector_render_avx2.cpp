// The vector path for x86-64 with AVX2. Only the code of
// render/vector_render.h is compiled for AVX2, and not for FMA, which would
// fuse the additions and multiplications the bytes depend on.
#include <cmath>
#include <cstdint>
#include <limits>

#include "render/render_paths.h"
#include "render/renderer.h"
#include "render/synthesis_steps.h"
#include "render/vector_paths.h"

#pragma GCC target("avx2")

#include "render/vector_render.h"

void RenderVectorAvx2(const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                      double (&phases)[PhaseTableSize]) {
    RenderVector(sine, guard, instrument, buffer, sampleCount, phases);
}
