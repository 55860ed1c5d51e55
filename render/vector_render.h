// The vector path, included once by each file that compiles it for one
// vector unit, after every other header: only what is defined here is
// compiled for that unit, and all of it has internal linkage, so no copy
// built for a wider unit can stand in for another file's at link time.
//
// A stretch of a few milliseconds at a time, small enough that its phases
// and terms stay in the L1 cache:
//  1. every partial's envelopes are looked up once per millisecond, as on
//     the exact path;
//  2. the phases are stepped with the exact path's additions and wrap, four
//     partials to a vector and every vector in the same loop, so that the
//     partials' serial chains run side by side; each sample's phases are kept;
//  3. the vector sine takes the phases of every millisecond in which a
//     group of four has a sounding partial, and each sine is weighted by its
//     amplitude;
//  4. four samples at a time, each sample's terms are added in partial
//     order, exactly as the exact path adds them;
//  5. each sample's value v = 127 (1 + s / S) is checked against a bound on
//     how far the vector sine can have moved it: within that bound of an
//     integer, the sample is taken again with sin() for every partial, in
//     partial order.
// A silent partial's term is sin * 0.0, +0.0 or -0.0, which leaves a sum
// that starts at +0.0 as the exact path leaves it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "render/render_paths.h"
#include "render/renderer.h"
#include "render/synthesis_steps.h"

namespace {

using namespace synthesis;

// Four doubles, one per partial of a group or one per sample.
using Lanes = double __attribute__((vector_size(32)));

constexpr int Width = 4;
constexpr int MaxGroups = (PhaseTableSize + Width - 1) / Width;

// Milliseconds per stretch: their phases and terms, 35 KB, fit the L1 cache.
constexpr int VectorStretchMillis = 4;

// Most samples of a stretch, a multiple of Width.
constexpr int32_t VectorStretchCapacity = VectorStretchMillis * BlockCapacity;
static_assert(VectorStretchCapacity % Width == 0);

// What one stretch works on.
struct StretchWork {
    Lanes phase[MaxGroups][VectorStretchCapacity];  // each sample's phases, lane l of group g is partial 4 g + l
    Lanes term[MaxGroups][VectorStretchCapacity];   // sine times amplitude, same layout
    Lanes amplitude[MaxGroups][VectorStretchMillis];
    Lanes step[MaxGroups][VectorStretchMillis];  // radians per sample
    double sum[VectorStretchCapacity];           // each sample's sum of its terms
    double bound[VectorStretchCapacity];         // how far v of each sample can lie from the exact path's
};

// Steps the phases of Groups groups through the stretch, keeping each
// sample's: phase + step, less two pi where that reaches two pi, as Advance
// does it.
template <int Groups>
void StepPhases(StretchWork& work, const Stretch& stretch, Lanes* phases) {
    const Lanes twoPi = {TwoPi, TwoPi, TwoPi, TwoPi};
    Lanes phase[Groups];
    for (int g = 0; g < Groups; ++g) {
        phase[g] = phases[g];
    }
    for (int m = 0; m < stretch.millis; ++m) {
        Lanes step[Groups];
        for (int g = 0; g < Groups; ++g) {
            step[g] = work.step[g][m];
        }
        for (int32_t i = stretch.begin[m]; i < stretch.begin[m + 1]; ++i) {
            // Unrolled, so that every group's phase stays in a register and
            // the chains do not pass through memory.
#pragma GCC unroll 6
            for (int g = 0; g < Groups; ++g) {
                work.phase[g][i] = phase[g];
                const Lanes stepped = phase[g] + step[g];
                phase[g] = stepped >= twoPi ? stepped - twoPi : stepped;
            }
        }
    }
    for (int g = 0; g < Groups; ++g) {
        phases[g] = phase[g];
    }
}

// StepPhases for a group count known only at run time.
void StepPhases(int groups, StretchWork& work, const Stretch& stretch, Lanes* phases) {
    switch (groups) {
    case 1:
        return StepPhases<1>(work, stretch, phases);
    case 2:
        return StepPhases<2>(work, stretch, phases);
    case 3:
        return StepPhases<3>(work, stretch, phases);
    case 4:
        return StepPhases<4>(work, stretch, phases);
    case 5:
        return StepPhases<5>(work, stretch, phases);
    case 6:
        return StepPhases<6>(work, stretch, phases);
    default:
        return;
    }
}
static_assert(MaxGroups == 6);

// The terms of every group over the stretch, zero past its end.
void ComputeTerms(int groups, StretchWork& work, const Stretch& stretch, const BlockSine& sine) {
    const Lanes silent = {};
    const int32_t length = stretch.begin[stretch.millis];
    const int32_t padded = (length + Width - 1) / Width * Width;
    for (int g = 0; g < groups; ++g) {
        for (int m = 0; m < stretch.millis; ++m) {
            const int32_t begin = stretch.begin[m];
            const int32_t end = stretch.begin[m + 1];
            const Lanes a = work.amplitude[g][m];
            if (a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0 && a[3] == 0.0) {
                for (int32_t i = begin; i < end; ++i) {
                    work.term[g][i] = silent;
                }
                continue;
            }
            sine.compute(reinterpret_cast<const double*>(work.phase[g] + begin),
                         reinterpret_cast<double*>(work.term[g] + begin), (end - begin) * Width);
            for (int32_t i = begin; i < end; ++i) {
                work.term[g][i] = work.term[g][i] * a;
            }
        }
        for (int32_t i = length; i < padded; ++i) {
            work.term[g][i] = silent;
        }
    }
}

// How far v = 127 (1 + s / S) of a sample can lie from the exact path's, at
// most, when the sum of its amplitudes' sizes is amplitudes. Each term can
// differ by amplitude times (the sine's error plus libm's own, and a rounding);
// each sum of up to 21 terms rounds up to 21 times; s / S, the 1 + and the
// 127 x round once more each. All of it is below the largest v can reach,
// 127 (1 + amplitudes / |S|), times (sine error + 64 roundings); four times
// that leaves room for what this reckoning leaves out. Negative when every
// amplitude is 0: then every term is exactly zero on both paths.
double ValueErrorBound(double amplitudes, int16_t peakSum, double sineError) {
    if (amplitudes == 0.0) {
        return -1.0;
    }
    constexpr double Rounding = std::numeric_limits<double>::epsilon() / 2;
    const double largestValue = 127.0 * (1.0 + amplitudes / std::abs(static_cast<double>(peakSum)));
    return 4.0 * largestValue * (sineError + 64.0 * Rounding);
}

// Each sample's bound, from the amplitudes of its millisecond; negative past
// the stretch's end, up to a whole vector.
void FillBounds(StretchWork& work, const Stretch& stretch, int groups, int16_t peakSum, double sineError) {
    for (int m = 0; m < stretch.millis; ++m) {
        // The lanes past the last partial hold 0.
        Lanes sizes = {};
        for (int g = 0; g < groups; ++g) {
            const Lanes a = work.amplitude[g][m];
            sizes = sizes + (a < 0.0 ? -a : a);
        }
        const double bound = ValueErrorBound(sizes[0] + sizes[1] + sizes[2] + sizes[3], peakSum, sineError);
        for (int32_t i = stretch.begin[m]; i < stretch.begin[m + 1]; ++i) {
            work.bound[i] = bound;
        }
    }
    for (int32_t i = stretch.begin[stretch.millis]; i % Width != 0; ++i) {
        work.bound[i] = -1.0;
    }
}

// The bytes of the stretch's samples: each sample's sum s of its terms, in
// partial order, four samples at a time, and from it v = 127 (1 + s / S) as
// OutputByte takes it; the terms of four samples are turned so that a vector
// holds one partial's terms of the four. Returns whether v of any sample lies
// within its bound of an integer, where the vector sine could have moved it
// across; S must not be 0.
bool WriteSums(int groups, StretchWork& work, int32_t length, int16_t peakSum, uint8_t* out) {
    using Ints = int32_t __attribute__((vector_size(16)));
    using Bytes = uint8_t __attribute__((vector_size(4)));
    // Added and taken away again, it rounds any |v| below 2^51 to the nearest
    // integer, as nearbyint() does.
    constexpr double RoundingShift = 6755399441055744.0;  // 2^52 + 2^51
    const Lanes shift = {RoundingShift, RoundingShift, RoundingShift, RoundingShift};
    const double s = peakSum;
    const Lanes peak = {s, s, s, s};
    const Lanes one = {1.0, 1.0, 1.0, 1.0};
    const Lanes scale = {127.0, 127.0, 127.0, 127.0};
    const Lanes near = {-1.0, -1.0, -1.0, -1.0};
    Lanes nearest = {};  // -1 in a lane that has had a sample near an integer
    for (int32_t i = 0; i < length; i += Width) {
        Lanes sum = {};
        for (int g = 0; g < groups; ++g) {
            const Lanes* rows = work.term[g] + i;
            const Lanes low0 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 2, 6);
            const Lanes high0 = __builtin_shufflevector(rows[0], rows[1], 1, 5, 3, 7);
            const Lanes low1 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 2, 6);
            const Lanes high1 = __builtin_shufflevector(rows[2], rows[3], 1, 5, 3, 7);
            sum = sum + __builtin_shufflevector(low0, low1, 0, 1, 4, 5);
            sum = sum + __builtin_shufflevector(high0, high1, 0, 1, 4, 5);
            sum = sum + __builtin_shufflevector(low0, low1, 2, 3, 6, 7);
            sum = sum + __builtin_shufflevector(high0, high1, 2, 3, 6, 7);
        }
        __builtin_memcpy(work.sum + i, &sum, sizeof sum);
        const Lanes v = scale * (one + sum / peak);
        const Lanes offset = v - ((v + shift) - shift);
        Lanes bound;
        __builtin_memcpy(&bound, work.bound + i, sizeof bound);
        nearest = (offset < 0.0 ? -offset : offset) <= bound ? near : nearest;
        const Bytes bytes = __builtin_convertvector(__builtin_convertvector(v, Ints), Bytes);
        if (i + Width <= length) {
            __builtin_memcpy(out + i, &bytes, sizeof bytes);
        } else {
            for (int32_t l = 0; i + l < length; ++l) {
                out[i + l] = bytes[l];
            }
        }
    }
    return nearest[0] != 0.0 || nearest[1] != 0.0 || nearest[2] != 0.0 || nearest[3] != 0.0;
}

// Sample i of the stretch exactly, with sin() for every sounding partial in
// partial order.
uint8_t ExactSample(const StretchWork& work, int partialCount, int m, int32_t i, int16_t peakSum) {
    double sum = 0.0;
    for (int k = 0; k < partialCount; ++k) {
        const double a = work.amplitude[k / Width][m][k % Width];
        if (a != 0.0) {
            sum = sum + std::sin(work.phase[k / Width][i][k % Width]) * a;
        }
    }
    return OutputByte(sum, peakSum);
}

// Takes again with sin() each sample whose v lies within its bound of an
// integer. Rare: the bytes are then those of the exact path throughout.
void RetakeNearSamples(const StretchWork& work, const Stretch& stretch, int partialCount, int16_t peakSum,
                       uint8_t* out) {
    for (int m = 0; m < stretch.millis; ++m) {
        for (int32_t i = stretch.begin[m]; i < stretch.begin[m + 1]; ++i) {
            // As WriteSums takes v.
            const double v = 127.0 * (1.0 + work.sum[i] / peakSum);
            if (std::abs(v - std::nearbyint(v)) <= work.bound[i]) {
                out[i] = ExactSample(work, partialCount, m, i, peakSum);
            }
        }
    }
}

// Whether every phase is small enough for the vector sine's bound to hold
// through a stretch; NaN is not.
bool PhasesInRange(const double* phases, int partialCount) {
    for (int k = 0; k < partialCount; ++k) {
        if (!(std::abs(phases[k]) <= VectorPhaseLimit)) {
            return false;
        }
    }
    return true;
}

void RenderVector(const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                  double (&phases)[PhaseTableSize]) {
    const int partialCount =
        instrument.partialCount < 0
            ? 0
            : (instrument.partialCount > PhaseTableSize ? PhaseTableSize : instrument.partialCount);
    const int groups = (partialCount + Width - 1) / Width;
    const int16_t peakSum = PeakSum(instrument, partialCount);
    EnvelopeCursor cursors[PhaseTableSize];
    int16_t previousTime = INT16_MIN;
    StretchWork work;

    for (int32_t start = 0; start < sampleCount;) {
        const Stretch stretch = LayOutStretch(start, sampleCount, VectorStretchMillis, previousTime);
        const int32_t length = stretch.begin[stretch.millis];
        if (!PhasesInRange(phases, partialCount)) {
            RenderExactStretch(instrument, partialCount, peakSum, stretch, cursors, phases, buffer + start);
            start += length;
            continue;
        }
        Lanes lanePhases[MaxGroups] = {};
        for (int k = 0; k < partialCount; ++k) {
            double amplitude[VectorStretchMillis];
            double step[VectorStretchMillis];
            LookUpEnvelopes(instrument.partials[k], stretch, cursors[k], amplitude, step);
            for (int m = 0; m < stretch.millis; ++m) {
                work.amplitude[k / Width][m][k % Width] = amplitude[m];
                work.step[k / Width][m][k % Width] = step[m];
            }
            lanePhases[k / Width][k % Width] = phases[k];
        }
        // The lanes past the last partial: silent and held at phase 0.
        for (int k = partialCount; k < groups * Width; ++k) {
            for (int m = 0; m < stretch.millis; ++m) {
                work.amplitude[k / Width][m][k % Width] = 0.0;
                work.step[k / Width][m][k % Width] = 0.0;
            }
        }
        StepPhases(groups, work, stretch, lanePhases);
        for (int k = 0; k < partialCount; ++k) {
            phases[k] = lanePhases[k / Width][k % Width];
        }
        ComputeTerms(groups, work, stretch, sine);
        if (peakSum == 0) {
            std::fill(buffer + start, buffer + start + length, SilenceByte);
        } else {
            FillBounds(work, stretch, groups, peakSum, sine.maxError);
            if (WriteSums(groups, work, length, peakSum, buffer + start) && guard == Guard::On) {
                RetakeNearSamples(work, stretch, partialCount, peakSum, buffer + start);
            }
        }
        start += length;
    }
}

}  // namespace
