// The limit kernel and the floor kernel (bench/limit_kernel.h), compiled for
// each vector unit as the renderer's vector kernel is.
#include "bench/limit_kernel.h"

#include <utility>

#include "render/vector_lanes.h"
#include "render/vector_phase.h"
#if defined(__aarch64__)
#include "render/vector_sine_advsimd.h"
#else
#include "render/vector_sine_x86.h"
#endif

namespace TIMBROLA_KERNEL_NAMESPACE {
namespace {

// Vectors of samples that hold a millisecond's 23.
constexpr int Accumulators = (23 + Width - 1) / Width;

// a b + c, fused where the unit has it.
inline Lanes MultiplyAdd(Lanes a, Lanes b, Lanes c) {
#if defined(__aarch64__)
    return a * b + c;
#else
    return FusedMultiplyAdd(a, b, c);
#endif
}

// Groups of Width partials that hold a sound's partials, at most.
constexpr int MaxGroups = FloorKernelWork::PartialStride / Width;

// The floor kernel over one sound of Groups groups, from phases, which it
// steps through the sound: a block of samples at a time, as the vector
// kernel takes them. First, sample by sample, each sounding group's terms
// (its sines weighted, in the kernel's one step) and every phase one step
// on; then, a vector's width of samples at a time, the terms transposed and
// summed in partial order.
template <int Groups>
void SumSound(const FloorKernelWork::Sound& sound, double* phases, double* sums) {
    constexpr int Block = FloorKernelWork::BlockSamples;
    constexpr int QuadsPerGroup = Width / 4;
    Lanes phase[Groups];
    Lanes step[Groups] = {};
    SineWeights weights[Groups];
    for (int g = 0; g < Groups; ++g) {
        __builtin_memcpy(&phase[g], phases + g * Width, sizeof(Lanes));
        Lanes amplitude;
        __builtin_memcpy(&amplitude, sound.amplitude + g * Width, sizeof(Lanes));
        weights[g] = WeighSine(amplitude);
    }
    const int lastGroupPartials = sound.partialCount - (Groups - 1) * Width;
    int millisecond = -1;
    int32_t nextMillisecond = 0;
    Lanes terms[Groups][Block];
    for (int32_t i = 0; i < sound.sampleCount; i += Block) {
        const int count = sound.sampleCount - i < Block ? static_cast<int>(sound.sampleCount - i) : Block;
        const uint32_t quads = sound.soundingQuads[static_cast<size_t>(i / Block)];
        bool sounding[Groups];
        for (int g = 0; g < Groups; ++g) {
            sounding[g] = ((quads >> (g * QuadsPerGroup)) & ((1u << QuadsPerGroup) - 1)) != 0;
        }
#pragma GCC unroll 8
        for (int slot = 0; slot < count; ++slot) {
            if (i + slot == nextMillisecond) {
                ++millisecond;
                nextMillisecond = sound.millisecondBegin[static_cast<size_t>(millisecond) + 1];
                const double* steps = sound.step.data() + millisecond * FloorKernelWork::PartialStride;
                for (int g = 0; g < Groups; ++g) {
                    __builtin_memcpy(&step[g], steps + g * Width, sizeof(Lanes));
                }
            }
#pragma GCC unroll 6
            for (int g = 0; g < Groups; ++g) {
                if (sounding[g]) [[likely]] {
                    terms[g][slot] = WeightedSine(phase[g], weights[g]);
                }
                phase[g] = StepPhase(phase[g], step[g]);
            }
        }
        for (int g = 0; g < Groups; ++g) {
            for (int slot = count; slot % Width != 0; ++slot) {
                terms[g][slot] = Lanes{};
            }
        }
        for (int first = 0; first < count; first += Width) {
            Lanes sum = {};
#pragma GCC unroll 6
            for (int g = 0; g < Groups; ++g) {
                if (!sounding[g]) {
                    continue;
                }
                Lanes transposed[Width];
                Transpose(terms[g] + first, transposed);
                const int partials = g == Groups - 1 ? lastGroupPartials : Width;
#pragma GCC unroll 8
                for (int l = 0; l < Width; ++l) {
                    if (l < partials) {
                        sum = sum + transposed[l];
                    }
                }
            }
            __builtin_memcpy(sums + sound.first + i + first, &sum, sizeof sum);
        }
    }
    for (int g = 0; g < Groups; ++g) {
        __builtin_memcpy(phases + g * Width, &phase[g], sizeof(Lanes));
    }
}

// SumSound for a group count known only at run time: Counts are 0 to
// MaxGroups - 1.
template <int... Counts>
void SumSound(int groups, std::integer_sequence<int, Counts...>, const FloorKernelWork::Sound& sound, double* phases,
              double* sums) {
    using Summer = void (*)(const FloorKernelWork::Sound&, double*, double*);
    static constexpr Summer summers[] = {&SumSound<Counts + 1>...};
    summers[groups - 1](sound, phases, sums);
}

}  // namespace

void LimitSums(const LimitWork& work, double* sums) {
    Lanes offsets[Accumulators];
    for (int a = 0; a < Accumulators; ++a) {
        for (int l = 0; l < Width; ++l) {
            offsets[a][l] = a * Width + l;
        }
    }
    int32_t k = 0;
    for (const LimitWork::Millisecond& millisecond : work.milliseconds) {
        Lanes sum[Accumulators] = {};
        for (const int32_t end = k + millisecond.partials; k < end; ++k) {
            const Lanes phase = Broadcast(work.phase[k]);
            const Lanes step = Broadcast(work.step[k]);
            const Lanes amplitude = Broadcast(work.amplitude[k]);
#pragma GCC unroll 8
            for (int a = 0; a < Accumulators; ++a) {
                if (a * Width < millisecond.count) {
                    sum[a] = MultiplyAdd(Sine(MultiplyAdd(offsets[a], step, phase)), amplitude, sum[a]);
                }
            }
        }
        for (int a = 0; a < Accumulators; ++a) {
            if (a * Width < millisecond.count) {
                __builtin_memcpy(sums + millisecond.first + a * Width, &sum[a], sizeof sum[a]);
            }
        }
    }
}

extern const int KernelLanes = Width;

void FloorKernelSums(const FloorKernelWork& work, double* sums) {
    double phases[FloorKernelWork::PartialStride] = {};
    for (const FloorKernelWork::Sound& sound : work.sounds) {
        const int groups = (sound.partialCount + Width - 1) / Width;
        SumSound(groups, std::make_integer_sequence<int, MaxGroups>{}, sound, phases, sums);
    }
}

}  // namespace TIMBROLA_KERNEL_NAMESPACE
