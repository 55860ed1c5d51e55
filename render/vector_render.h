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
    double sums[VectorStretchCapacity];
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

// Each sample's sum of its terms, in partial order, four samples at a time:
// the terms of four samples are turned so that a vector holds one partial's
// terms of the four.
void SumTerms(int groups, StretchWork& work, int32_t length) {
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
        for (int l = 0; l < Width; ++l) {
            work.sums[i + l] = sum[l];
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

// The stretch's bytes from its sums; guarded, a sample whose value lies
// within the bound of an integer is taken exactly instead.
void WriteBytes(const StretchWork& work, const Stretch& stretch, int partialCount, int16_t peakSum, double sineError,
                Guard guard, uint8_t* out) {
    for (int m = 0; m < stretch.millis; ++m) {
        const int32_t begin = stretch.begin[m];
        const int32_t end = stretch.begin[m + 1];
        double amplitudes = 0.0;
        for (int k = 0; k < partialCount; ++k) {
            amplitudes += std::abs(work.amplitude[k / Width][m][k % Width]);
        }
        const double bound = ValueErrorBound(amplitudes, peakSum, sineError);
        if (peakSum == 0) {
            for (int32_t i = begin; i < end; ++i) {
                out[i] = SilenceByte;
            }
            continue;
        }
        for (int32_t i = begin; i < end; ++i) {
            // As OutputByte takes it.
            const double v = 127.0 * (1.0 + work.sums[i] / peakSum);
            if (guard == Guard::On && std::abs(v - std::nearbyint(v)) <= bound) {
                out[i] = ExactSample(work, partialCount, m, i, peakSum);
            } else {
                out[i] = static_cast<uint8_t>(static_cast<int32_t>(v));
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
        SumTerms(groups, work, length);
        WriteBytes(work, stretch, partialCount, peakSum, sine.maxError, guard, buffer + start);
        start += length;
    }
}

}  // namespace
