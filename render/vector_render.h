// The vector path, included once by each file that compiles it for one
// vector unit, after every other header and after it defines VectorWidth, the
// doubles to a vector (4 or 8): only what is defined here, and the sine that
// file adds, is compiled for that unit, and all of it has internal linkage, so
// no copy built for a wider unit can stand in for another file's at link time.
//
// A stretch of a few milliseconds at a time:
//  1. every partial's envelopes are looked up once per millisecond, as on
//     the exact path;
//  2. sample by sample, in one pass and in registers, the phases are stepped
//     with the exact path's additions and wrap, a partial to each lane and
//     every vector side by side, so that the partials' serial chains overlap;
//     each sounding group's phases go through the vector sine and are
//     weighted by their amplitudes;
//  3. every vector's width of samples, their terms are turned so that a vector
//     holds one partial's terms of them, and each sample's terms are added in
//     partial order, exactly as the exact path adds them; v = 127 (1 + s / S)
//     gives the bytes;
//  4. each sample's v is checked against a bound on how far the vector sine
//     can have moved it: if any lies within that bound of an integer, the
//     stretch's phases are stepped again, kept, and each such sample is taken
//     again with sin() for every partial, in partial order.
// A silent partial's term is sin * 0.0, +0.0 or -0.0, which leaves a sum
// that starts at +0.0 as the exact path leaves it; a group silent through a
// whole stretch adds nothing and only has its phases stepped.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "render/render_paths.h"
#include "render/renderer.h"
#include "render/synthesis_steps.h"

namespace {

using namespace synthesis;

constexpr int Width = VectorWidth;
static_assert(Width == 4 || Width == 8);

// Doubles side by side, one per partial of a group or one per sample.
using Lanes = double __attribute__((vector_size(8 * Width)));

// x in every lane.
inline Lanes Broadcast(double x) {
    return Lanes{} + x;
}

// Whether any lane is not 0.0.
inline bool AnyLane(Lanes x) {
    bool any = false;
    for (int l = 0; l < Width; ++l) {
        any = any || x[l] != 0.0;
    }
    return any;
}

constexpr int MaxGroups = (PhaseTableSize + Width - 1) / Width;

// Milliseconds per stretch.
constexpr int VectorStretchMillis = 16;

// Most samples of a stretch, a multiple of Width.
constexpr int32_t VectorStretchCapacity = VectorStretchMillis * BlockCapacity;
static_assert(VectorStretchCapacity % Width == 0);

// What one stretch works on.
struct StretchWork {
    Lanes amplitude[MaxGroups][VectorStretchMillis];  // lane l of group g is partial Width g + l
    Lanes step[MaxGroups][VectorStretchMillis];       // radians per sample
    bool sounding[MaxGroups];                         // a partial of the group sounds in the stretch
    double sum[VectorStretchCapacity];                // each sample's sum of its terms
    double bound[VectorStretchCapacity];              // how far v of each sample can lie from the exact path's
    Lanes phase[MaxGroups][VectorStretchCapacity];    // each sample's phases, kept only to take samples again
};

// One phase step as Advance takes it: phase + step, less two pi where that
// reaches two pi. The difference from two pi is negative exactly where the
// sum is below it (and a NaN stays the same NaN either way), so it chooses as
// Advance's comparison of the sum does.
inline Lanes StepPhase(Lanes phase, Lanes step) {
    const Lanes stepped = phase + step;
    const Lanes wrapped = stepped - TwoPi;
    return wrapped < 0.0 ? stepped : wrapped;
}

// Steps the phases of the groups through the stretch, keeping each sample's,
// for taking samples again.
void KeepPhases(int groups, StretchWork& work, const Stretch& stretch, Lanes* phases) {
    for (int m = 0; m < stretch.millis; ++m) {
        for (int32_t i = stretch.begin[m]; i < stretch.begin[m + 1]; ++i) {
            for (int g = 0; g < groups; ++g) {
                work.phase[g][i] = phases[g];
                phases[g] = StepPhase(phases[g], work.step[g][m]);
            }
        }
    }
}

// The bytes of a vector's samples from their sums, v = 127 (1 + s / S) as
// OutputByte takes it, and whether any v lies within its bound of an
// integer, where the vector sine could have moved it across.
class ByteWriter {
public:
    explicit ByteWriter(int16_t peakSum) { peak_ = Broadcast(peakSum); }

    // Writes count (1 to Width) bytes of samples i, i + 1, ... from their sums.
    void Write(StretchWork& work, int32_t i, int count, Lanes sum, uint8_t* out) {
        using Ints = int32_t __attribute__((vector_size(4 * Width)));
        using Bytes = uint8_t __attribute__((vector_size(Width)));
        // Added and taken away again, it rounds any |v| below 2^51 to the
        // nearest integer, as nearbyint() does.
        constexpr double Shift = 6755399441055744.0;  // 2^52 + 2^51
        __builtin_memcpy(work.sum + i, &sum, sizeof sum);
        const Lanes v = 127.0 * (1.0 + sum / peak_);
        const Lanes offset = v - ((v + Shift) - Shift);
        Lanes bound;
        __builtin_memcpy(&bound, work.bound + i, sizeof bound);
        nearest_ = (offset < 0.0 ? -offset : offset) <= bound ? Broadcast(-1.0) : nearest_;
        const Bytes bytes = __builtin_convertvector(__builtin_convertvector(v, Ints), Bytes);
        if (count == Width) {
            __builtin_memcpy(out + i, &bytes, sizeof bytes);
        } else {
            for (int l = 0; l < count; ++l) {
                out[i + l] = bytes[l];
            }
        }
    }

    bool AnyNear() const { return AnyLane(nearest_); }

private:
    Lanes peak_;
    Lanes nearest_ = {};  // -1 in a lane that has had a sample near an integer
};

// One butterfly stage of Turn: where lane l has bit Block clear, the low
// result takes a's lane l and the high one a's lane l + Block; where it is
// set, they take b's lanes l - Block and l.
template <int Block, size_t... L>
inline void TurnStage(Lanes& a, Lanes& b, std::index_sequence<L...>) {
    const Lanes low = __builtin_shufflevector(a, b, ((L & Block) == 0 ? L : L - Block + Width)...);
    const Lanes high = __builtin_shufflevector(a, b, ((L & Block) == 0 ? L + Block : L + Width)...);
    a = low;
    b = high;
}

// One stage of Turn over every pair of rows Block apart.
template <int Block>
inline void TurnStage(Lanes* rows) {
    for (int r = 0; r < Width; ++r) {
        if ((r & Block) == 0) {
            TurnStage<Block>(rows[r], rows[r + Block], std::make_index_sequence<Width>{});
        }
    }
}

// rows turned about the diagonal into turned: turned[l][s] = rows[s][l].
inline void Turn(const Lanes* rows, Lanes* turned) {
    for (int r = 0; r < Width; ++r) {
        turned[r] = rows[r];
    }
    TurnStage<1>(turned);
    TurnStage<2>(turned);
    if constexpr (Width == 8) {
        TurnStage<4>(turned);
    }
}

// Renders one stretch of Groups groups, in one pass, and steps their phases
// through it; returns whether a sample lies near an integer (see ByteWriter).
// S must not be 0.
template <int Groups, typename Sine>
bool SumStretch(const Sine& sine, StretchWork& work, const Stretch& stretch, Lanes* phases, int lastGroupPartials,
                int16_t peakSum, uint8_t* out) {
    const int32_t length = stretch.begin[stretch.millis];
    Lanes phase[Groups];
    Lanes step[Groups] = {};
    Lanes amplitude[Groups] = {};
    Lanes terms[Groups][2 * Width];
    for (int g = 0; g < Groups; ++g) {
        phase[g] = phases[g];
    }
    int m = -1;
    int32_t nextMillisecond = 0;
    // Sample i's terms into slot of terms, and every phase one step on.
    const auto stepSample = [&](int32_t i, int slot) __attribute__((always_inline)) {
        if (i == nextMillisecond) {
            ++m;
            nextMillisecond = stretch.begin[m + 1];
            for (int g = 0; g < Groups; ++g) {
                step[g] = work.step[g][m];
                amplitude[g] = work.amplitude[g][m];
            }
        }
#pragma GCC unroll 6
        for (int g = 0; g < Groups; ++g) {
            if (work.sounding[g]) {
                terms[g][slot] = sine(phase[g]) * amplitude[g];
            }
            phase[g] = StepPhase(phase[g], step[g]);
        }
    };
    // The sums of a vector's samples, each in partial order: lane s of the
    // turned vector l holds partial Width g + l's term of sample s.
    const auto sumTerms = [&](Lanes * sums, int blocks) __attribute__((always_inline)) {
#pragma GCC unroll 6
        for (int g = 0; g < Groups; ++g) {
            if (!work.sounding[g]) {
                continue;
            }
            Lanes turned[2][Width];
            for (int b = 0; b < blocks; ++b) {
                Turn(terms[g] + b * Width, turned[b]);
            }
            const int partials = g == Groups - 1 ? lastGroupPartials : Width;
#pragma GCC unroll 8
            for (int l = 0; l < Width; ++l) {
                if (l < partials) {
                    for (int b = 0; b < blocks; ++b) {
                        sums[b] = sums[b] + turned[b][l];
                    }
                }
            }
        }
    };

    ByteWriter writer(peakSum);
    int32_t i = 0;
    // Two vectors' width of samples at a time, so that two chains of
    // additions run side by side.
    for (; i + 2 * Width <= length; i += 2 * Width) {
#pragma GCC unroll 16
        for (int slot = 0; slot < 2 * Width; ++slot) {
            stepSample(i + slot, slot);
        }
        Lanes sums[2] = {};
        sumTerms(sums, 2);
        writer.Write(work, i, Width, sums[0], out);
        writer.Write(work, i + Width, Width, sums[1], out);
    }
    for (; i + Width <= length; i += Width) {
#pragma GCC unroll 8
        for (int slot = 0; slot < Width; ++slot) {
            stepSample(i + slot, slot);
        }
        Lanes sum = {};
        sumTerms(&sum, 1);
        writer.Write(work, i, Width, sum, out);
    }
    if (i < length) {
        const int count = static_cast<int>(length - i);
        for (int g = 0; g < Groups; ++g) {
            for (int slot = count; slot < Width; ++slot) {
                terms[g][slot] = Lanes{};
            }
        }
        for (int slot = 0; slot < count; ++slot) {
            stepSample(i + slot, slot);
        }
        Lanes sum = {};
        sumTerms(&sum, 1);
        writer.Write(work, i, count, sum, out);
    }
    for (int g = 0; g < Groups; ++g) {
        phases[g] = phase[g];
    }
    return writer.AnyNear();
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
        double amplitudes = 0.0;
        for (int l = 0; l < Width; ++l) {
            amplitudes += sizes[l];
        }
        const double bound = ValueErrorBound(amplitudes, peakSum, sineError);
        for (int32_t i = stretch.begin[m]; i < stretch.begin[m + 1]; ++i) {
            work.bound[i] = bound;
        }
    }
    for (int32_t i = stretch.begin[stretch.millis]; i % Width != 0; ++i) {
        work.bound[i] = -1.0;
    }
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
// integer, from the phases kept. Rare: the bytes are then those of the exact
// path throughout.
void RetakeNearSamples(const StretchWork& work, const Stretch& stretch, int partialCount, int16_t peakSum,
                       uint8_t* out) {
    for (int m = 0; m < stretch.millis; ++m) {
        for (int32_t i = stretch.begin[m]; i < stretch.begin[m + 1]; ++i) {
            // As ByteWriter takes v.
            const double v = 127.0 * (1.0 + work.sum[i] / peakSum);
            if (std::abs(v - std::nearbyint(v)) <= work.bound[i]) {
                out[i] = ExactSample(work, partialCount, m, i, peakSum);
            }
        }
    }
}

// Renders one stretch of Groups groups from phases, which it steps through
// the stretch, taking near samples again when guarded.
template <int Groups, typename Sine>
void RenderStretch(const Sine& sine, Guard guard, StretchWork& work, const Stretch& stretch, Lanes* phases,
                   int partialCount, int16_t peakSum, uint8_t* out) {
    Lanes start[Groups];
    for (int g = 0; g < Groups; ++g) {
        start[g] = phases[g];
    }
    if (SumStretch<Groups>(sine, work, stretch, phases, partialCount - (Groups - 1) * Width, peakSum, out) &&
        guard == Guard::On) {
        KeepPhases(Groups, work, stretch, start);
        RetakeNearSamples(work, stretch, partialCount, peakSum, out);
    }
}

// RenderStretch for each group count from 1 to MaxGroups, at Groups - 1.
template <typename Sine, int... Counts>
constexpr auto StretchRenderers(std::integer_sequence<int, Counts...>) {
    return std::array{&RenderStretch<Counts + 1, Sine>...};
}

// RenderStretch for a group count known only at run time, 1 to MaxGroups.
template <typename Sine>
void RenderStretch(int groups, const Sine& sine, Guard guard, StretchWork& work, const Stretch& stretch, Lanes* phases,
                   int partialCount, int16_t peakSum, uint8_t* out) {
    static constexpr auto renderers = StretchRenderers<Sine>(std::make_integer_sequence<int, MaxGroups>{});
    renderers[groups - 1](sine, guard, work, stretch, phases, partialCount, peakSum, out);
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

// Room for a row of envelope values over a stretch, and a vector beyond.
constexpr int EnvelopeRowSize = VectorStretchMillis + Width;
static_assert(VectorStretchMillis % Width == 0);

// One envelope of a partial over the stretch, as EnvelopeValue gives it times
// scale, into out[m stride] for each millisecond m; with a stride of 1, the
// values of up to a vector beyond the stretch's are overwritten. The
// milliseconds whose times t, t + 1, ... (runs[m] of them from m on) lie on
// the segment that it takes for t, when that is the one its scan starts at,
// are taken at once: it takes that one for each, and their divisions go side
// by side.
void LookUpEnvelope(const EnvelopePoint* points, int16_t pointCount, const Stretch& stretch, const int* runs,
                    int& first, double scale, double* out, int stride) {
    Lanes counting;
    for (int l = 0; l < Width; ++l) {
        counting[l] = l;
    }
    for (int m = 0; m < stretch.millis;) {
        if (stretch.timeFell[m]) {
            first = 0;
        }
        const int t = stretch.times[m];
        int scan = first;
        const int j = FindSegment(points, pointCount, stretch.times[m], scan);
        if (j < 0) {
            first = scan;
            out[m * stride] = 0.0;
            ++m;
            continue;
        }
        const int span = points[j + 1].time - points[j].time;
        if (j != scan || span > std::numeric_limits<int16_t>::max()) {
            // Past a segment that does not match, or a span EnvelopeValue's 16 bits wrap.
            out[m * stride] = EnvelopeValue(points, pointCount, stretch.times[m], first) * scale;
            ++m;
            continue;
        }
        first = scan;
        const int covered = std::min(runs[m], points[j + 1].time - t + 1);
        const double from = points[j].value;
        const double to = points[j + 1].value;
        const double elapsed = t - points[j].time;
        for (int q = 0; q < covered; q += Width) {
            Lanes some = {};
            if (from != 0.0 || to != 0.0) {
                const Lanes r = (counting + (elapsed + q)) / span;
                some = (from * (1.0 - r) + to * r) * scale;
            }
            if (stride == 1) {
                __builtin_memcpy(out + m + q, &some, sizeof some);
            } else {
                for (int l = 0; l < Width && q + l < covered; ++l) {
                    out[(m + q + l) * stride] = some[l];
                }
            }
        }
        m += covered;
    }
}

// Rows of values, one per lane of each group, turned into one vector per
// millisecond of each group: values[g][m][l] = rows[g Width + l][m].
void TurnRows(const double (*rows)[EnvelopeRowSize], int groups, int millis, Lanes (*values)[VectorStretchMillis]) {
    for (int g = 0; g < groups; ++g) {
        for (int first = 0; first < millis; first += Width) {
            Lanes block[Width];
            for (int l = 0; l < Width; ++l) {
                __builtin_memcpy(&block[l], rows[g * Width + l] + first, sizeof(Lanes));
            }
            Turn(block, values[g] + first);
        }
    }
}

// Looks up every partial's envelopes over the stretch into work, in groups of
// Width, as LookUpEnvelopes does, a whole run of a segment at once; the lanes
// past the last partial are silent and held at phase 0. With eight lanes, a
// row per partial, then turned, costs less than putting each value in its
// lane; with four, the other way round.
void LookUpGroupEnvelopes(StretchWork& work, const Instrument& instrument, int partialCount, int groups,
                          const Stretch& stretch, EnvelopeCursor* cursors) {
    // How many milliseconds from each on have times that rise by 1 each.
    int runs[VectorStretchMillis];
    for (int m = stretch.millis - 1; m >= 0; --m) {
        const bool next = m + 1 < stretch.millis && stretch.times[m + 1] == stretch.times[m] + 1;
        runs[m] = next ? runs[m + 1] + 1 : 1;
    }
    constexpr bool InRows = Width == 8;
    constexpr int Rows = InRows ? MaxGroups * Width : 1;
    double amplitudeRows[Rows][EnvelopeRowSize];
    double stepRows[Rows][EnvelopeRowSize];
    for (int k = 0; k < groups * Width; ++k) {
        double* amplitudes = InRows ? amplitudeRows[k] : &work.amplitude[k / Width][0][k % Width];
        double* steps = InRows ? stepRows[k] : &work.step[k / Width][0][k % Width];
        const int stride = InRows ? 1 : Width;
        if (k < partialCount) {
            const Partial& partial = instrument.partials[k];
            // An amplitude times 1.0 is itself.
            LookUpEnvelope(partial.ampPoints, partial.ampPointCount, stretch, runs, cursors[k].amplitude, 1.0,
                           amplitudes, stride);
            LookUpEnvelope(partial.freqPoints, partial.freqPointCount, stretch, runs, cursors[k].frequency,
                           PhaseStepPerHertz, steps, stride);
        }
        // Past the last partial, and in rows past the stretch, 0.
        for (int m = k < partialCount ? stretch.millis : 0; m < (InRows ? EnvelopeRowSize : stretch.millis); ++m) {
            amplitudes[m * stride] = steps[m * stride] = 0.0;
        }
    }
    if constexpr (InRows) {
        TurnRows(amplitudeRows, groups, stretch.millis, work.amplitude);
        TurnRows(stepRows, groups, stretch.millis, work.step);
    }
    for (int g = 0; g < groups; ++g) {
        work.sounding[g] = false;
        for (int m = 0; m < stretch.millis; ++m) {
            work.sounding[g] = work.sounding[g] || AnyLane(work.amplitude[g][m]);
        }
    }
}

template <typename Sine>
void RenderVectorWith(const Sine& sine, double sineError, Guard guard, Instrument instrument, uint8_t* buffer,
                      int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    const int partialCount = RenderedPartialCount(instrument);
    const int groups = (partialCount + Width - 1) / Width;
    const int16_t peakSum = PeakSum(instrument, partialCount);
    EnvelopeCursor cursors[PhaseTableSize];
    int16_t previousTime = std::numeric_limits<int16_t>::min();
    StretchWork work;

    for (int32_t start = 0; start < sampleCount;) {
        const Stretch stretch = LayOutStretch(start, sampleCount, VectorStretchMillis, previousTime);
        const int32_t length = stretch.begin[stretch.millis];
        if (!PhasesInRange(phases, partialCount)) {
            RenderExactStretch(instrument, partialCount, peakSum, stretch, cursors, phases, buffer + start);
            start += length;
            continue;
        }
        LookUpGroupEnvelopes(work, instrument, partialCount, groups, stretch, cursors);
        Lanes lanePhases[MaxGroups] = {};
        for (int k = 0; k < partialCount; ++k) {
            lanePhases[k / Width][k % Width] = phases[k];
        }
        if (peakSum == 0) {
            // Every byte is silence; only the phases move.
            KeepPhases(groups, work, stretch, lanePhases);
            std::fill(buffer + start, buffer + start + length, SilenceByte);
        } else {
            FillBounds(work, stretch, groups, peakSum, sineError);
            RenderStretch(groups, sine, guard, work, stretch, lanePhases, partialCount, peakSum, buffer + start);
        }
        for (int k = 0; k < partialCount; ++k) {
            phases[k] = lanePhases[k / Width][k % Width];
        }
        start += length;
    }
}

// A vector's sines through a block sine of the caller's.
struct ThroughBlockSine {
    void (*compute)(const double* phases, double* sines, int32_t count);

    Lanes operator()(Lanes phases) const {
        Lanes sines;
        compute(reinterpret_cast<const double*>(&phases), reinterpret_cast<double*>(&sines), Width);
        return sines;
    }
};

// The vector path with the including file's sine of a vector, NativeSine,
// whose block form is native; any other block sine is taken through it.
template <typename NativeSine>
void RenderVector(void (*native)(const double*, double*, int32_t), const BlockSine& sine, Guard guard,
                  Instrument instrument, uint8_t* buffer, int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    if (sine.compute == native) {
        RenderVectorWith(NativeSine{}, sine.maxError, guard, instrument, buffer, sampleCount, phases);
    } else {
        RenderVectorWith(ThroughBlockSine{sine.compute}, sine.maxError, guard, instrument, buffer, sampleCount, phases);
    }
}

}  // namespace
