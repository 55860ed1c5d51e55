// The x86-64 vector kernels' sine, compiled with FMA: its result never
// decides a byte on its own (the guard bounds its error), so it may fuse, and
// it fuses only where it says so.
//
// It is for the renderer's phases, nearly always in [0, two pi), and never
// beyond VectorPhaseLimit: a short reduction and one polynomial do.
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
//
// A partial's term a sin(x) is taken with the amplitude inside the
// polynomial, y (a + z (a s3 + z (a s5 + z (a s7 + z a s9)))), from the
// products a s_k of a millisecond, taken once: an operation fewer than the
// sine and a multiplication. It is the same polynomial; its few roundings
// more are each relative to the term, so it lies within |a| times the same
// error of a sin(x).
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "render/vector_lanes.h"

namespace TIMBROLA_KERNEL_NAMESPACE {

// Most that this sine and libm's sin() can differ, taken generously: the
// reckoning above gives below 4.7e-9.
inline constexpr double SineError = 1e-8;

// pi to a double, 1.3e-16 below it.
inline constexpr double Pi = 3.141592653589793116;

// The polynomial's coefficients of y^3 to y^9, from scripts/fit-sine 9.
inline constexpr double Sine3 = -0x1.5555487d0cfa3p-3;
inline constexpr double Sine5 = 0x1.110e6a5f43b58p-7;
inline constexpr double Sine7 = -0x1.9f5ff4a69960dp-13;
inline constexpr double Sine9 = 0x1.5cf9339943909p-19;

// Added to x / pi, this leaves the nearest integer k in the low bits of the
// sum's mantissa, k's parity in its lowest bit.
inline constexpr double RoundingShift = 6755399441055744.0;  // 2^52 + 2^51

// a b + c, rounded once.
inline Lanes FusedMultiplyAdd(Lanes a, Lanes b, Lanes c) {
#if defined(__AVX512F__)
    return _mm512_fmadd_pd(a, b, c);
#else
    return _mm256_fmadd_pd(a, b, c);
#endif
}

// x reduced to y = x - k pi, k the integer nearest x / pi, and the sign bit
// that odd k puts on sin(x) = (-1)^k sin(y).
struct Reduced {
    Lanes y;
    Lanes oddSign;  // -0.0 in a lane of odd k, else +0.0
};

inline Reduced Reduce(Lanes x) {
    using Bits = int64_t __attribute__((vector_size(sizeof(Lanes))));
    const Lanes shifted = FusedMultiplyAdd(x, Broadcast(1.0 / Pi), Broadcast(RoundingShift));
    const Lanes k = shifted - RoundingShift;
    const Bits oddSign = __builtin_bit_cast(Bits, shifted) << 63;
    return {FusedMultiplyAdd(k, Broadcast(-Pi), x), __builtin_bit_cast(Lanes, oddSign)};  // x - k pi
}

// sin(y) with the sign of odd k: its sign bit flipped where oddSign's is set.
inline Lanes WithSign(Lanes sine, Lanes oddSign) {
    using Bits = int64_t __attribute__((vector_size(sizeof(Lanes))));
    return __builtin_bit_cast(Lanes, __builtin_bit_cast(Bits, sine) ^ __builtin_bit_cast(Bits, oddSign));
}

// sin(x) of every lane, within SineError where |x| <= VectorPhaseLimit.
inline Lanes Sine(Lanes x) {
    const Reduced r = Reduce(x);
    const Lanes z = r.y * r.y;
    Lanes p = FusedMultiplyAdd(Broadcast(Sine9), z, Broadcast(Sine7));
    p = FusedMultiplyAdd(p, z, Broadcast(Sine5));
    p = FusedMultiplyAdd(p, z, Broadcast(Sine3));
    return WithSign(FusedMultiplyAdd(r.y * z, p, r.y), r.oddSign);
}

// The amplitudes a of a group's partials, and their products with the
// polynomial's coefficients, for WeightedSine.
struct SineWeights {
    Lanes amplitude;
    Lanes times3, times5, times7, times9;  // a Sine3, ... a Sine9
};

inline SineWeights WeighSine(Lanes amplitude) {
    return {amplitude, amplitude * Sine3, amplitude * Sine5, amplitude * Sine7, amplitude * Sine9};
}

// a sin(x) of every lane, within |a| SineError where |x| <= VectorPhaseLimit.
inline Lanes WeightedSine(Lanes x, const SineWeights& w) {
    const Reduced r = Reduce(x);
    const Lanes z = r.y * r.y;
    Lanes q = FusedMultiplyAdd(w.times9, z, w.times7);
    q = FusedMultiplyAdd(q, z, w.times5);
    q = FusedMultiplyAdd(q, z, w.times3);
    q = FusedMultiplyAdd(q, z, w.amplitude);
    return WithSign(r.y * q, r.oddSign);
}

}  // namespace TIMBROLA_KERNEL_NAMESPACE
