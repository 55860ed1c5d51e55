// The limit kernel: what the machine's vector unit can do with the work of
// the built-in sounds when nothing needs to be exact. The same sine as the
// vector path's, its reduction by pi included, with the samples in the lanes:
// each partial's phases over a millisecond from the one at its start and its
// step (one fused multiply-add), and each term fused into accumulators held
// in registers. It leaves out all that makes the vector path's bytes the
// exact path's: the serial phase chain and its wrap, the transposes, the sum
// in partial order, the silent partials' stepping, the envelope look-ups
// (their values are given), the bytes and the guard.
#pragma once

#include <cstdint>
#include <vector>

// The sounding work of a render, one millisecond at a time.
struct LimitWork {
    struct Millisecond {
        int32_t first;     // its first sample
        int32_t count;     // its samples, up to 23
        int32_t partials;  // its sounding partials, from the one after the last millisecond's
    };
    std::vector<Millisecond> milliseconds;
    // Of each sounding partial of each millisecond, in turn: its phase at the
    // millisecond's first sample, its step per sample, and its amplitude.
    std::vector<double> phase;
    std::vector<double> step;
    std::vector<double> amplitude;
    int32_t sampleCount = 0;  // sums holds this many, and a vector beyond
};

// Sums each sample's terms into sums[0 .. sampleCount - 1]; the entries up
// to a vector beyond are overwritten.
using LimitKernel = void (*)(const LimitWork& work, double* sums);

namespace kernel_avx2 {
void LimitSums(const LimitWork& work, double* sums);
}
namespace kernel_avx512 {
void LimitSums(const LimitWork& work, double* sums);
}
namespace kernel_advsimd {
void LimitSums(const LimitWork& work, double* sums);
}
