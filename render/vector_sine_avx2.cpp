// A 4-lane sine over a block, compiled for AVX2 and FMA. Its result never
// decides a byte on its own (the guard bounds its error), so it may fuse.
//
// The phases it is given are the renderer's, nearly always in [0, two pi),
// and never beyond VectorPhaseLimit: a short reduction and one polynomial do.
//  - k = the integer nearest x / pi, y = x - k pi with pi in two parts: y lies
//    in [-pi/2, pi/2] up to a rounding, and is off by below 4e-16 (two
//    roundings of values below 2; the two parts miss pi by 1e-32, times k).
//  - sin(y) by its Taylor series to y^17: the series alternates with falling
//    terms, so what is left out is below 1.6^19 / 19! < 6.3e-14 (k rounded
//    the other way near a half puts |y| a little past pi/2, never at 1.6);
//    the coefficients' and Horner's roundings add below 1e-15.
//  - sin(x) = sin(y), negated for odd k.
// So it lies within 7e-14 of sine, and libm's sin() within 1.2e-16 of it.
#include <immintrin.h>

#include "render/vector_paths.h"

namespace {

// pi split so that the second part carries what the first misses.
constexpr double PiHigh = 3.141592653589793116;
constexpr double PiLow = 1.2246467991473532e-16;

// 1 / n! with its sign for the odd powers 3 to 17.
constexpr double Taylor3 = -1.0 / 6.0;
constexpr double Taylor5 = 1.0 / 120.0;
constexpr double Taylor7 = -1.0 / 5040.0;
constexpr double Taylor9 = 1.0 / 362880.0;
constexpr double Taylor11 = -1.0 / 39916800.0;
constexpr double Taylor13 = 1.0 / 6227020800.0;
constexpr double Taylor15 = -1.0 / 1307674368000.0;
constexpr double Taylor17 = 1.0 / 355687428096000.0;

// Added to x / pi, this leaves the nearest integer k in the low bits of the
// sum's mantissa, k's parity in its lowest bit.
constexpr double RoundingShift = 6755399441055744.0;  // 2^52 + 2^51

__m256d Sine4(__m256d x) {
    const __m256d shifted = _mm256_fmadd_pd(x, _mm256_set1_pd(1.0 / PiHigh), _mm256_set1_pd(RoundingShift));
    const __m256d k = _mm256_sub_pd(shifted, _mm256_set1_pd(RoundingShift));
    const __m256d oddSign = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(shifted), 63));
    __m256d y = _mm256_fnmadd_pd(k, _mm256_set1_pd(PiHigh), x);
    y = _mm256_fnmadd_pd(k, _mm256_set1_pd(PiLow), y);
    const __m256d z = _mm256_mul_pd(y, y);
    __m256d p = _mm256_fmadd_pd(_mm256_set1_pd(Taylor17), z, _mm256_set1_pd(Taylor15));
    p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(Taylor13));
    p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(Taylor11));
    p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(Taylor9));
    p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(Taylor7));
    p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(Taylor5));
    p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(Taylor3));
    const __m256d sine = _mm256_fmadd_pd(_mm256_mul_pd(y, z), p, y);
    return _mm256_xor_pd(sine, oddSign);
}

}  // namespace

void SineAvx2(const double* phases, double* sines, int32_t count) {
    for (int32_t i = 0; i < count; i += 4) {
        _mm256_storeu_pd(sines + i, Sine4(_mm256_loadu_pd(phases + i)));
    }
}
