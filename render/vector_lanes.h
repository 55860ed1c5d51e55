// Lanes of doubles for the vector kernel, as many as one vector of the unit
// the including file is compiled for holds: eight with AVX-512, four with
// AVX2 and FMA, four (in two halves) with AdvSIMD. render/CMakeLists.txt
// compiles each kernel object with its unit's flags and names the namespace
// its code lives in, so that each unit's copy is a function of its own.
#pragma once

#include <cstddef>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#if !defined(TIMBROLA_KERNEL_NAMESPACE)
#error "only a vector kernel object, built by render/CMakeLists.txt, includes this"
#endif

namespace TIMBROLA_KERNEL_NAMESPACE {

#if defined(__AVX512F__)
inline constexpr int Width = 8;
#elif (defined(__AVX2__) && defined(__FMA__)) || defined(__aarch64__)
inline constexpr int Width = 4;
#else
#error "the vector kernel is built for AVX-512, AVX2 with FMA, or AdvSIMD"
#endif

// Doubles side by side, one per partial of a group or one per sample.
using Lanes = double __attribute__((vector_size(sizeof(double) * Width)));

// x in every lane.
inline Lanes Broadcast(double x) {
    return Lanes{} + x;
}

// Whether any lane is not 0.0 (NaN is not): on x86-64 one comparison and a
// test of its mask, where lane by lane takes a comparison and a branch each.
inline bool AnyLane(Lanes x) {
#if defined(__AVX512F__)
    return _mm512_cmp_pd_mask(x, Lanes{}, _CMP_NEQ_UQ) != 0;
#elif defined(__x86_64__)
    return _mm256_movemask_pd(_mm256_cmp_pd(x, Lanes{}, _CMP_NEQ_UQ)) != 0;
#else
    bool any = false;
    for (int l = 0; l < Width; ++l) {
        any = any || x[l] != 0.0;
    }
    return any;
#endif
}

// Each lane's size, |x|: its sign bit cleared, one operation where a
// comparison and a choice of x or -x take three (-0.0 gives +0.0, which
// compares the same).
inline Lanes Magnitude(Lanes x) {
    using Bits = long long __attribute__((vector_size(sizeof(Lanes))));
    constexpr long long SignBit = static_cast<long long>(1ULL << 63);
    return __builtin_bit_cast(Lanes, __builtin_bit_cast(Bits, x) & ~SignBit);
}

// One butterfly stage of Transpose: where lane l has bit Block clear, the low
// result takes a's lane l and the high one a's lane l + Block; where it is
// set, they take b's lanes l - Block and l.
template <int Block, std::size_t... L>
inline void TransposeStage(Lanes& a, Lanes& b, std::index_sequence<L...>) {
    const Lanes low = __builtin_shufflevector(a, b, ((L & Block) == 0 ? L : L - Block + Width)...);
    const Lanes high = __builtin_shufflevector(a, b, ((L & Block) == 0 ? L + Block : L + Width)...);
    a = low;
    b = high;
}

// One stage of Transpose over every pair of rows Block apart.
template <int Block>
inline void TransposeStage(Lanes* rows) {
    for (int r = 0; r < Width; ++r) {
        if ((r & Block) == 0) {
            TransposeStage<Block>(rows[r], rows[r + Block], std::make_index_sequence<Width>{});
        }
    }
}

#if defined(__AVX2__) && !defined(__AVX512F__)
// The stage of Transpose that crosses the rows' halves (Block 2), for four
// rows in memory, by loads: each result is a row whose other half comes from
// a load that repeats a half-row across the vector, by a blend, which issues
// on more of the floating-point pipes than the lane-crossing shuffles do (a
// render took 0.97 times as long). With AVX-512 the same, a broadcast load
// merged under a mask, took no less time than the shuffles, which stay.
inline void TransposeHalvesFromMemory(const Lanes* rows, Lanes* out) {
    for (int r = 0; r < 2; ++r) {
        const auto* low = reinterpret_cast<const __m128d*>(rows + r);
        const auto* high = reinterpret_cast<const __m128d*>(rows + r + 2);
        out[r] = _mm256_blend_pd(rows[r], _mm256_broadcast_pd(high), 0b1100);
        out[r + 2] = _mm256_blend_pd(rows[r + 2], _mm256_broadcast_pd(low + 1), 0b0011);
    }
}
#endif

// Width rows transposed: transposed[l][s] = rows[s][l]. Each stage swaps one
// bit of a term's row with the same bit of its lane, so they may go in any
// order.
inline void Transpose(const Lanes* rows, Lanes* transposed) {
#if defined(__AVX2__) && !defined(__AVX512F__)
    TransposeHalvesFromMemory(rows, transposed);
    TransposeStage<1>(transposed);
#else
    for (int r = 0; r < Width; ++r) {
        transposed[r] = rows[r];
    }
    TransposeStage<1>(transposed);
    TransposeStage<2>(transposed);
    if constexpr (Width == 8) {
        TransposeStage<4>(transposed);
    }
#endif
}

}  // namespace TIMBROLA_KERNEL_NAMESPACE
