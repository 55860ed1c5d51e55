// The vector path for x86-64 with AVX2 and FMA, four doubles to a vector,
// and its sine (render/vector_sine_x86.h). Only those two headers' code is
// compiled for these units; FMA appears only where the sine asks for it, as
// -ffp-contract=off keeps the compiler from fusing the additions and
// multiplications the bytes depend on.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "render/render_paths.h"
#include "render/renderer.h"
#include "render/synthesis_steps.h"
#include "render/vector_paths.h"

#pragma GCC target("avx2,fma")

constexpr int VectorWidth = 4;

#include "render/vector_render.h"
#include "render/vector_sine_x86.h"

void SineAvx2(const double* phases, double* sines, int32_t count) {
    PolynomialSines(phases, sines, count);
}

void RenderVectorAvx2(const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                      double (&phases)[PhaseTableSize]) {
    RenderVector<PolynomialSineLanes>(SineAvx2, sine, guard, instrument, buffer, sampleCount, phases);
}
