// The vector path for x86-64 with AVX2 and FMA, and its sine. Only the code
// of render/vector_render.h and the sine are compiled for those units; FMA
// appears only where the sine asks for it, as -ffp-contract=off keeps the
// compiler from fusing the additions and multiplications the bytes depend on.
//
// The sine is for the renderer's phases, nearly always in [0, two pi), and
// never beyond VectorPhaseLimit: a short reduction and one polynomial do.
//  - k = the integer nearest x / pi, y = x - k pi in one fused step: y lies
//    in [-pi/2, pi/2] up to a rounding, and is off by below 4e-12 (one
//    rounding, and the double pi's miss of 1.3e-16 times |k| <= 31831).
//  - sin(y) by the odd polynomial of degree 9 with the smallest largest error
//    on |y| <= pi/2 + 1e-9 (k rounded the other way near a half puts |y| a
//    little past pi/2, by far less): scripts/fit-sine finds its coefficients
//    and proves that error below 4.62e-9; Horner's roundings add below 1e-15.
//  - sin(x) = sin(y), negated for odd k.
// So it lies within 4.7e-9 of sine, and libm's sin() within 1.2e-16 of it;
// it is declared as 1e-8. The guard's bound grows with it, to about 1e-5
// of v, and the samples taken again stay rare.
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

#include "render/vector_render.h"

namespace {

// pi to a double, 1.3e-16 below it.
constexpr double Pi = 3.141592653589793116;

// The polynomial's coefficients of y^3 to y^9, from scripts/fit-sine 9.
constexpr double Sine3 = -0x1.5555487d0cfa3p-3;
constexpr double Sine5 = 0x1.110e6a5f43b58p-7;
constexpr double Sine7 = -0x1.9f5ff4a69960dp-13;
constexpr double Sine9 = 0x1.5cf9339943909p-19;

// Added to x / pi, this leaves the nearest integer k in the low bits of the
// sum's mantissa, k's parity in its lowest bit.
constexpr double RoundingShift = 6755399441055744.0;  // 2^52 + 2^51

__m256d Sine4(__m256d x) {
    const __m256d shifted = _mm256_fmadd_pd(x, _mm256_set1_pd(1.0 / Pi), _mm256_set1_pd(RoundingShift));
    const __m256d k = _mm256_sub_pd(shifted, _mm256_set1_pd(RoundingShift));
    const __m256d oddSign = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(shifted), 63));
    const __m256d y = _mm256_fnmadd_pd(k, _mm256_set1_pd(Pi), x);
    const __m256d z = _mm256_mul_pd(y, y);
    __m256d p = _mm256_fmadd_pd(_mm256_set1_pd(Sine9), z, _mm256_set1_pd(Sine7));
    p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(Sine5));
    p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(Sine3));
    const __m256d sine = _mm256_fmadd_pd(_mm256_mul_pd(y, z), p, y);
    return _mm256_xor_pd(sine, oddSign);
}

// Sine4 for the vector path.
struct Avx2Sine {
    Lanes operator()(Lanes phases) const { return Sine4(phases); }
};

}  // namespace

void SineAvx2(const double* phases, double* sines, int32_t count) {
    for (int32_t i = 0; i < count; i += 4) {
        _mm256_storeu_pd(sines + i, Sine4(_mm256_loadu_pd(phases + i)));
    }
}

void RenderVectorAvx2(const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                      double (&phases)[PhaseTableSize]) {
    RenderVector<Avx2Sine>(SineAvx2, sine, guard, instrument, buffer, sampleCount, phases);
}
