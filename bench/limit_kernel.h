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

// The work of the floor kernel: all that exact bytes cannot do without, in
// the vector kernel's layout, and nothing else. Each partial's phase chain,
// stepped sample by sample with the kernel's own add-and-wrap, a partial to
// each lane; the vector sine of each sounding group's phases; each term
// weighted; the terms transposed and summed in partial order. No envelope is
// looked up (the steps of each millisecond are given, the amplitudes held
// constant), no byte written, nothing guarded.
struct FloorKernelWork {
    static constexpr int PartialStride = 24;  // partials of each row, padded for every unit's lanes
    static constexpr int BlockSamples = 64;   // samples of each sounding mask
    struct Sound {
        int32_t first = 0;  // its first sample in sums
        int32_t sampleCount = 0;
        int partialCount = 0;
        std::vector<int32_t> millisecondBegin;  // first sample of each millisecond, then sampleCount
        std::vector<double> step;               // PartialStride steps per millisecond, 0 past the last partial
        double amplitude[PartialStride] = {};   // each partial's, 0 past the last
        // Of each block of BlockSamples samples: bit q set where a partial of
        // 4q to 4q + 3 sounds in it.
        std::vector<uint32_t> soundingQuads;
    };
    std::vector<Sound> sounds;  // in turn, each continuing the phases the one before left
    int32_t sampleCount = 0;    // sums holds this many, and a vector beyond
};

using FloorKernel = void (*)(const FloorKernelWork& work, double* sums);

namespace kernel_avx2 {
void LimitSums(const LimitWork& work, double* sums);
void FloorKernelSums(const FloorKernelWork& work, double* sums);
extern const int KernelLanes;  // doubles to a vector of this unit
}  // namespace kernel_avx2
namespace kernel_avx512 {
void LimitSums(const LimitWork& work, double* sums);
void FloorKernelSums(const FloorKernelWork& work, double* sums);
extern const int KernelLanes;  // doubles to a vector of this unit
}  // namespace kernel_avx512
namespace kernel_advsimd {
void LimitSums(const LimitWork& work, double* sums);
void FloorKernelSums(const FloorKernelWork& work, double* sums);
extern const int KernelLanes;  // doubles to a vector of this unit
}  // namespace kernel_advsimd
