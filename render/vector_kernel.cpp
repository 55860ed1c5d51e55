// The vector kernel, compiled once for each vector unit with that unit's
// flags, in the namespace the build names for it (render/CMakeLists.txt).
// Apart from libm, it calls nothing of the standard library and nothing
// inline from outside its namespace that it does not inline, so no code
// compiled here for a wider unit can stand in for another file's at link
// time.
//
// A stretch of a few milliseconds at a time:
//  1. every partial's envelopes are looked up once per millisecond, as on
//     the exact path;
//  2. a block of samples at a time, sample by sample, a partial to each lane
//     and every group of Width partials side by side, so that the partials'
//     serial chains overlap:
//     - step the phases, with the exact path's additions and wrap;
//     - take the terms of each sounding group: the sines of its phases
//       weighted by their amplitudes, in the sine's one step for both;
//     then every vector's width of the block's samples:
//     - transpose the terms, so that a vector holds one partial's terms of
//       them;
//     - sum each sample's terms in partial order, exactly as the exact path
//       adds them;
//     - write the bytes, v = 127 (1 + s / S);
//  3. guard: each sample's v is checked against a bound on how far the
//     vector sine can have moved it; if any lies within that bound of an
//     integer, the stretch's phases are stepped again, kept, and each such
//     sample is taken again with sin() for every partial, in partial order.
// A silent partial's term is sin * 0.0, +0.0 or -0.0, which leaves a sum
// that starts at +0.0 as the exact path leaves it; a group silent through a
// whole stretch adds nothing and only has its phases stepped.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "render/instrument.h"
#include "render/renderer.h"
#include "render/synthesis_steps.h"
#include "render/vector_kernel.h"
#include "render/vector_kernel_testing.h"
#include "render/vector_lanes.h"
#include "render/vector_phase.h"
#if defined(__aarch64__)
#include "render/vector_sine_advsimd.h"
#else
#include "render/vector_sine_x86.h"
#endif

namespace TIMBROLA_KERNEL_NAMESPACE {
namespace {

using synthesis::BlockCapacity;
using synthesis::Stretch;

// Whether a kernel without the given step takes any sines, sums or bytes.
constexpr bool Sounds(KernelStep without) {
    return without != KernelStep::Sound && without != KernelStep::PhaseSteps;
}

// Whether a kernel without the given step looks up the envelopes of every
// stretch, not of the first alone.
constexpr bool LooksUpEveryStretch(KernelStep without) {
    return without != KernelStep::Envelopes && without != KernelStep::PhaseSteps;
}

constexpr int MaxGroups = (PhaseTableSize + Width - 1) / Width;

// Milliseconds per stretch: each run of an envelope's segment is looked up
// once per stretch, and of 16 to 48 ms, 40 took least time.
constexpr int VectorStretchMillis = 40;

// Most samples of a stretch, a multiple of Width.
constexpr int32_t VectorStretchCapacity = VectorStretchMillis * BlockCapacity;
static_assert(VectorStretchCapacity % Width == 0);

// How far v of a sample can lie from the exact path's: one bound for the
// samples from the stretch's first millisecond with an amplitude not 0 to its
// last; none (negative) outside them, where every term is exactly 0 on both
// paths and v is exactly 127.
struct SoundingBound {
    double value = -1.0;
    int32_t from = 0;  // first sample of the first sounding millisecond
    int32_t to = 0;    // the sample after the last sounding millisecond's

    // Whether it holds for all of samples i to i + Width - 1.
    bool Covers(int32_t i) const { return i >= from && i + Width <= to; }
    double At(int32_t i) const { return i >= from && i < to ? value : -1.0; }
};

// What one stretch works on.
struct StretchWork {
    Lanes amplitude[MaxGroups][VectorStretchMillis];  // lane l of group g is partial Width g + l
    Lanes step[MaxGroups][VectorStretchMillis];       // radians per sample
    bool sounding[MaxGroups];                         // a partial of the group sounds in the stretch
    double sum[VectorStretchCapacity];                // each sample's sum of its terms
    SoundingBound bound;                              // how far v of a sample can lie from the exact path's
    Lanes phase[MaxGroups][VectorStretchCapacity];    // each sample's phases, kept only to take samples again
};

// Step the phases (render/vector_phase.h), with no wrap when that is the
// step left out.
template <KernelStep Without>
inline Lanes StepPhaseWithout(Lanes phase, Lanes step) {
    if constexpr (Without == KernelStep::Wrap) {
        return phase + step;
    }
    return StepPhase(phase, step);
}

// Weight the sines by their partials' amplitudes: the terms.
inline Lanes Weight(Lanes sines, Lanes amplitudes) {
    return sines * amplitudes;
}

// Sum in partial order: adds the first `partials` rows, in turn, to sum.
template <KernelStep Without>
inline Lanes AddInPartialOrder(Lanes sum, const Lanes* transposed, int partials) {
    Lanes other = {};
#pragma GCC unroll 8
    for (int l = 0; l < Width; ++l) {
        if (l < partials) {
            if (Without == KernelStep::PartialOrder && l % 2 == 1) {
                other = other + transposed[l];
            } else {
                sum = sum + transposed[l];
            }
        }
    }
    return Without == KernelStep::PartialOrder ? sum + other : sum;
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

// A vector's 32-bit integers, and a vector of their low bytes.
using Ints = int32_t __attribute__((vector_size(4 * Width)));
using Bytes = uint8_t __attribute__((vector_size(Width)));

// The low 8 bits of each integer, as a cast to uint8_t takes them: with
// AVX-512, by its narrowing; else the first byte of each (both processor
// families are little-endian), picked by one shuffle instead of a
// conversion the compiler makes lane by lane.
template <std::size_t... L>
inline Bytes LowBytes(Ints ints, std::index_sequence<L...>) {
#if defined(__AVX512F__)
    // One narrowing of the first 8 of 16 lanes, in place of four shuffles.
    const __m512i wide = _mm512_castsi256_si512(__builtin_bit_cast(__m256i, ints));
    const __m128i bytes = _mm512_maskz_cvtepi32_epi8(0xff, wide);
    return __builtin_bit_cast(Bytes, _mm_cvtsi128_si64(bytes));
#else
    using IntBytes = uint8_t __attribute__((vector_size(sizeof(Ints))));
    const IntBytes bytes = __builtin_bit_cast(IntBytes, ints);
    return __builtin_shufflevector(bytes, bytes, (4 * L)...);
#endif
}

// The scale of a sum in v = 127 + s (127 / S).
inline double ValueScale(int16_t peakSum) {
    return 127.0 / peakSum;
}

// v = 127 + s (127 / S): 127 (1 + s / S), as synthesis::OutputByte takes it,
// but for a multiplication in place of the division, which takes the
// floating-point pipes many times as long, and an operation fewer. Its few
// roundings more lie within ValueErrorBound's, and the guard takes again any
// sample they could have moved across an integer.
template <typename Value>
inline Value ByteValue(Value sum, Value scale) {
    return 127.0 + sum * scale;
}

// Write the bytes of a vector's samples from their sums, v = 127 (1 + s / S)
// as ByteValue takes it, and keep whether any v lies within its bound of an
// integer, where the vector sine could have moved it across.
class ByteWriter {
public:
    ByteWriter(int16_t peakSum, const SoundingBound& bound) : scale_(Broadcast(ValueScale(peakSum))), bound_(bound) {}

    // Writes count (1 to Width) bytes of samples i, i + 1, ... from their sums.
    template <KernelStep Without>
    void Write(StretchWork& work, int32_t i, int count, Lanes sum, uint8_t* out) {
        // Added and taken away again, it rounds any |v| below 2^51 to the
        // nearest integer, as nearbyint() does.
        constexpr double Shift = 6755399441055744.0;  // 2^52 + 2^51
        __builtin_memcpy(work.sum + i, &sum, sizeof sum);
        if constexpr (Without == KernelStep::Bytes) {
            return;
        }
        const Lanes v = ByteValue(sum, scale_);
        const Lanes distance = Magnitude(v - ((v + Shift) - Shift));  // to the nearest integer
        const Bytes bytes = LowBytes(__builtin_convertvector(v, Ints), std::make_index_sequence<Width>{});
        if (count == Width && bound_.Covers(i)) [[likely]] {
            if constexpr (Without != KernelStep::Guard) {
                // NaN, as no integer is near it, leaves the nearest as it was.
                nearest_ = distance < nearest_ ? distance : nearest_;
            }
            __builtin_memcpy(out + i, &bytes, sizeof bytes);
            return;
        }
        WriteAtEdges<Without>(i, count, distance, bytes, out);
    }

    bool AnyNear() const { return nearAtEdges_ || AnyLane(nearest_ <= bound_.value ? Broadcast(-1.0) : Lanes{}); }

private:
    // Write's count bytes near a silent millisecond, or at the stretch's end,
    // past which the lanes are no sample: rare, and out of Write's way.
    template <KernelStep Without>
    [[gnu::cold, gnu::noinline]] void WriteAtEdges(int32_t i, int count, Lanes distance, Bytes bytes, uint8_t* out) {
        for (int l = 0; l < count; ++l) {
            if (Without != KernelStep::Guard && distance[l] <= bound_.At(i + l)) {
                nearAtEdges_ = true;
            }
            out[i + l] = bytes[l];
        }
    }

    Lanes scale_;
    SoundingBound bound_;
    Lanes nearest_ = Broadcast(std::numeric_limits<double>::infinity());  // each lane's smallest distance
    bool nearAtEdges_ = false;
};

// Samples SumStretch takes at a time: their terms stay in the first-level
// cache between its two loops.
constexpr int BlockSamples = 8 * Width;

// The oscillators of a pass over a stretch: each group's phase, and the step
// and the sine's weights of the millisecond the pass is in.
template <int Groups>
struct Oscillators {
    Lanes phase[Groups];
    Lanes step[Groups] = {};
    SineWeights weights[Groups] = {};
    int millisecond = -1;
    int32_t nextMillisecond = 0;  // first sample of the next millisecond
};

// Sample i's terms into slot of each sounding group's terms, and every phase
// one step on.
template <int Groups, typename Steps>
[[gnu::always_inline]] inline void TakeSample(const Steps& steps, const StretchWork& work, const Stretch& stretch,
                                              Oscillators<Groups>& o, int32_t i, Lanes (*terms)[BlockSamples],
                                              int slot) {
    if (i == o.nextMillisecond) {
        const int m = ++o.millisecond;
        o.nextMillisecond = stretch.begin[m + 1];
        for (int g = 0; g < Groups; ++g) {
            o.step[g] = work.step[g][m];
            o.weights[g] = WeighSine(work.amplitude[g][m]);
        }
    }
#pragma GCC unroll 6
    for (int g = 0; g < Groups; ++g) {
        // Most groups sound: their sines in line, not a jump away and back.
        if (Sounds(Steps::Without) && work.sounding[g]) [[likely]] {
            terms[g][slot] = steps.Terms(o.phase[g], o.weights[g]);
        }
        o.phase[g] = StepPhaseWithout<Steps::Without>(o.phase[g], o.step[g]);
    }
}

// The sums of a vector's width of samples, from slot first of the terms on,
// each in partial order: transposed, vector l of group g holds partial
// Width g + l's term of each sample.
template <KernelStep Without, int Groups>
[[gnu::always_inline]] inline Lanes SumTerms(const StretchWork& work, const Lanes (*terms)[BlockSamples], int first,
                                             int lastGroupPartials) {
    Lanes sum = {};
#pragma GCC unroll 6
    for (int g = 0; g < Groups; ++g) {
        if (!work.sounding[g]) {
            continue;
        }
        const int partials = g == Groups - 1 ? lastGroupPartials : Width;
        if constexpr (Without == KernelStep::Transpose) {
            sum = AddInPartialOrder<Without>(sum, terms[g] + first, partials);
        } else {
            Lanes transposed[Width];
            Transpose(terms[g] + first, transposed);
            sum = AddInPartialOrder<Without>(sum, transposed, partials);
        }
    }
    return sum;
}

// Renders one stretch of Groups groups and steps their phases through it;
// returns whether a sample lies near an integer (see ByteWriter). S must not
// be 0. A block of samples at a time, in two loops: the first carries the
// phases' serial chains, a partial to a lane, and only those, so that every
// weighted sine of a sample overlaps the steps of the next; the second,
// a sample to a lane, has no chain from one vector to the next.
template <int Groups, typename Steps>
bool SumStretch(const Steps& steps, StretchWork& work, const Stretch& stretch, Lanes* phases, int lastGroupPartials,
                int16_t peakSum, uint8_t* out) {
    const int32_t length = stretch.begin[stretch.millis];
    Oscillators<Groups> o;
    for (int g = 0; g < Groups; ++g) {
        o.phase[g] = phases[g];
    }
    Lanes terms[Groups][BlockSamples];
    ByteWriter writer(peakSum, work.bound);
    for (int32_t i = 0; i < length; i += BlockSamples) {
        const int left = static_cast<int>(length - i);
        const int count = left < BlockSamples ? left : BlockSamples;
        // Step the phases, take the weighted sines.
#pragma GCC unroll 8
        for (int slot = 0; slot < count; ++slot) {
            TakeSample(steps, work, stretch, o, i + slot, terms, slot);
        }
        if constexpr (!Sounds(Steps::Without)) {
            continue;
        }
        // The lanes past the stretch's end add nothing a byte is written from.
        for (int g = 0; g < Groups; ++g) {
            for (int slot = count; slot % Width != 0; ++slot) {
                terms[g][slot] = Lanes{};
            }
        }
        // Transpose, sum in partial order, write the bytes.
        for (int first = 0; first < count; first += Width) {
            const Lanes sum = SumTerms<Steps::Without, Groups>(work, terms, first, lastGroupPartials);
            const int written = count - first < Width ? count - first : Width;
            writer.Write<Steps::Without>(work, i + first, written, sum, out);
        }
    }
    for (int g = 0; g < Groups; ++g) {
        phases[g] = o.phase[g];
    }
    return writer.AnyNear();
}

// How far v of a sample, as ByteValue takes it, can lie from the exact path's
// 127 (1 + s / S), at most, when the sum of its amplitudes' sizes is
// amplitudes. Each term can differ by amplitude times (the sine's error plus
// libm's own, and a rounding); each sum of up to 21 terms rounds up to 21
// times; the exact path's s / S, 1 + and 127 x round once more each, and
// ByteValue's 127 / S, s x and 127 + as many. All of it is below the largest
// v can reach, 127 (1 + amplitudes / |S|), times (sine error + 64
// roundings); four times that leaves room for what this reckoning leaves
// out. Negative when every amplitude is 0: then every term is exactly zero on
// both paths.
double ValueErrorBound(double amplitudes, int16_t peakSum, double sineError) {
    if (amplitudes == 0.0) {
        return -1.0;
    }
    constexpr double Rounding = std::numeric_limits<double>::epsilon() / 2;
    const double largestValue = 127.0 * (1.0 + amplitudes / std::abs(static_cast<double>(peakSum)));
    return 4.0 * largestValue * (sineError + 64.0 * Rounding);
}

// The stretch's bound, from each partial's largest amplitude size over its
// sounding milliseconds: at least any millisecond's own, as ValueErrorBound
// grows with the sum of the sizes. One bound costs less than one for each
// sample, and takes again only the rare samples it puts near an integer that
// a millisecond's bound would not.
SoundingBound StretchBound(const StretchWork& work, const Stretch& stretch, int groups, int16_t peakSum,
                           double sineError) {
    SoundingBound bound;
    Lanes largest = {};
    int firstSounding = -1;
    int lastSounding = -1;
    for (int m = 0; m < stretch.millis; ++m) {
        // The lanes past the last partial hold 0.
        Lanes sizes = {};
        for (int g = 0; g < groups; ++g) {
            sizes = sizes + Magnitude(work.amplitude[g][m]);
        }
        if (AnyLane(sizes)) {
            firstSounding = firstSounding < 0 ? m : firstSounding;
            lastSounding = m;
            largest = sizes > largest ? sizes : largest;
        }
    }
    if (firstSounding < 0) {
        return bound;
    }
    double amplitudes = 0.0;
    for (int l = 0; l < Width; ++l) {
        amplitudes += largest[l];
    }
    bound.value = ValueErrorBound(amplitudes, peakSum, sineError);
    bound.from = stretch.begin[firstSounding];
    bound.to = stretch.begin[lastSounding + 1];
    return bound;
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
    return synthesis::OutputByte(sum, peakSum);
}

// Guard: takes again with sin() each sample whose v lies within its bound of
// an integer, from the phases kept. Rare: the bytes are then those of the
// exact path throughout.
void RetakeNearSamples(const StretchWork& work, const Stretch& stretch, int partialCount, int16_t peakSum,
                       uint8_t* out) {
    // As ByteWriter takes v.
    const double scale = ValueScale(peakSum);
    for (int m = 0; m < stretch.millis; ++m) {
        for (int32_t i = stretch.begin[m]; i < stretch.begin[m + 1]; ++i) {
            const double v = ByteValue(work.sum[i], scale);
            if (std::abs(v - std::nearbyint(v)) <= work.bound.At(i)) {
                out[i] = ExactSample(work, partialCount, m, i, peakSum);
            }
        }
    }
}

// Renders one stretch of Groups groups from phases, which it steps through
// the stretch, taking near samples again when guarded.
template <int Groups, typename Steps>
void RenderStretch(const Steps& steps, bool guarded, StretchWork& work, const Stretch& stretch, Lanes* phases,
                   int partialCount, int16_t peakSum, uint8_t* out) {
    Lanes start[Groups];
    for (int g = 0; g < Groups; ++g) {
        start[g] = phases[g];
    }
    if (SumStretch<Groups>(steps, work, stretch, phases, partialCount - (Groups - 1) * Width, peakSum, out) &&
        guarded) {
        KeepPhases(Groups, work, stretch, start);
        RetakeNearSamples(work, stretch, partialCount, peakSum, out);
    }
}

// RenderStretch for a group count known only at run time, 1 to MaxGroups:
// Counts are 0 to MaxGroups - 1.
template <typename Steps, int... Counts>
void RenderStretch(int groups, std::integer_sequence<int, Counts...>, const Steps& steps, bool guarded,
                   StretchWork& work, const Stretch& stretch, Lanes* phases, int partialCount, int16_t peakSum,
                   uint8_t* out) {
    using Renderer = void (*)(const Steps&, bool, StretchWork&, const Stretch&, Lanes*, int, int16_t, uint8_t*);
    static constexpr Renderer renderers[] = {&RenderStretch<Counts + 1, Steps>...};
    renderers[groups - 1](steps, guarded, work, stretch, phases, partialCount, peakSum, out);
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
// by side, a vector at a time; with a stride of 1, what the last vector holds
// past the run is written again by the next run, or lies past the stretch.
// As many vectors as the run covers: a whole stretch of them for every run, a
// count the branch predictor never misses, took longer, many of them lying
// past their run.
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
        const int j = synthesis::FindSegment(points, pointCount, stretch.times[m], scan);
        if (j < 0) {
            first = scan;
            out[m * stride] = 0.0;
            ++m;
            continue;
        }
        const int span = points[j + 1].time - points[j].time;
        if (j != scan || span > std::numeric_limits<int16_t>::max()) {
            // Past a segment that does not match, or a span EnvelopeValue's 16 bits wrap.
            out[m * stride] = synthesis::EnvelopeValue(points, pointCount, stretch.times[m], first) * scale;
            ++m;
            continue;
        }
        first = scan;
        const int onSegment = points[j + 1].time - t + 1;
        const int covered = runs[m] < onSegment ? runs[m] : onSegment;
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

// Rows of values, one per lane of each group, transposed into one vector per
// millisecond of each group: values[g][m][l] = rows[g Width + l][m].
void TransposeRows(const double (*rows)[EnvelopeRowSize], int groups, int millis,
                   Lanes (*values)[VectorStretchMillis]) {
    for (int g = 0; g < groups; ++g) {
        for (int first = 0; first < millis; first += Width) {
            Lanes block[Width];
            for (int l = 0; l < Width; ++l) {
                __builtin_memcpy(&block[l], rows[g * Width + l] + first, sizeof(Lanes));
            }
            Transpose(block, values[g] + first);
        }
    }
}

// Looks up every partial's envelopes over the stretch into work, in groups of
// Width, as synthesis::LookUpEnvelopes does, a whole run of a segment at once;
// the lanes past the last partial are silent and held at phase 0. With eight
// lanes, a row per partial, then transposed, costs less than putting each
// value in its lane; with four, the other way round.
void LookUpGroupEnvelopes(StretchWork& work, const Instrument& instrument, int partialCount, int groups,
                          const Stretch& stretch, synthesis::EnvelopeCursor* cursors) {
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
        // Past the last partial, and in rows past the stretch (up to the
        // vectors TransposeRows reads), 0.
        for (int m = k < partialCount ? stretch.millis : 0; m < (InRows ? VectorStretchMillis : stretch.millis); ++m) {
            amplitudes[m * stride] = steps[m * stride] = 0.0;
        }
    }
    if constexpr (InRows) {
        TransposeRows(amplitudeRows, groups, stretch.millis, work.amplitude);
        TransposeRows(stepRows, groups, stretch.millis, work.step);
    }
    for (int g = 0; g < groups; ++g) {
        work.sounding[g] = false;
        for (int m = 0; m < stretch.millis; ++m) {
            work.sounding[g] = work.sounding[g] || AnyLane(work.amplitude[g][m]);
        }
    }
}

// Whether every phase is a number. A stretch begins with phases in range:
// one that ends it NaN had a NaN step, as a frequency's span of 0 between two
// values gives on the exact path too. The exact path leaves a silent
// partial's term out of the sum, where sin(NaN) times its 0 made the sums
// NaN, so such a stretch is taken again on the exact path.
bool PhasesAreNumbers(const Lanes* phases, int groups) {
    for (int g = 0; g < groups; ++g) {
        if (AnyLane(phases[g] - phases[g])) {
            return false;
        }
    }
    return true;
}

template <typename Steps>
void RenderVector(const Steps& steps, double sineError, bool guarded, Instrument instrument, uint8_t* buffer,
                  int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    const int partialCount = synthesis::RenderedPartialCount(instrument);
    const int groups = (partialCount + Width - 1) / Width;
    const int16_t peakSum = synthesis::PeakSum(instrument, partialCount);
    synthesis::EnvelopeCursor cursors[PhaseTableSize];
    int16_t previousTime = std::numeric_limits<int16_t>::min();
    StretchWork work;

    for (int32_t start = 0; start < sampleCount;) {
        const Stretch stretch = synthesis::LayOutStretch(start, sampleCount, VectorStretchMillis, previousTime);
        const int32_t length = stretch.begin[stretch.millis];
        if (!PhasesInRange(phases, partialCount)) {
            synthesis::RenderExactStretch(instrument, partialCount, peakSum, stretch, cursors, phases, buffer + start);
            start += length;
            continue;
        }
        synthesis::EnvelopeCursor atStart[PhaseTableSize];
        for (int k = 0; k < partialCount; ++k) {
            atStart[k] = cursors[k];
        }
        if (LooksUpEveryStretch(Steps::Without) || start == 0) {
            LookUpGroupEnvelopes(work, instrument, partialCount, groups, stretch, cursors);
        }
        Lanes lanePhases[MaxGroups] = {};
        for (int k = 0; k < partialCount; ++k) {
            lanePhases[k / Width][k % Width] = phases[k];
        }
        if (peakSum == 0) {
            // Every byte is silence; only the phases move.
            KeepPhases(groups, work, stretch, lanePhases);
            for (int32_t i = 0; i < length; ++i) {
                buffer[start + i] = synthesis::SilenceByte;
            }
        } else {
            if (Steps::Without != KernelStep::Guard && Sounds(Steps::Without)) {
                work.bound = StretchBound(work, stretch, groups, peakSum, sineError);
            }
            RenderStretch(groups, std::make_integer_sequence<int, MaxGroups>{}, steps, guarded, work, stretch,
                          lanePhases, partialCount, peakSum, buffer + start);
        }
        if (!PhasesAreNumbers(lanePhases, groups)) [[unlikely]] {
            // Taken again, as the exact path takes it, from where it began.
            for (int k = 0; k < partialCount; ++k) {
                cursors[k] = atStart[k];
            }
            synthesis::RenderExactStretch(instrument, partialCount, peakSum, stretch, cursors, phases, buffer + start);
            start += length;
            continue;
        }
        for (int k = 0; k < partialCount; ++k) {
            phases[k] = lanePhases[k / Width][k % Width];
        }
        start += length;
    }
}

// The kernel's own sine, and all its steps but the one left out.
template <KernelStep LeftOut = KernelStep::None>
struct OwnSteps {
    static constexpr KernelStep Without = LeftOut;

    // A group's terms from its phases.
    Lanes Terms(Lanes phases, const SineWeights& weights) const {
        if constexpr (Without == KernelStep::Sine) {
            return Weight(phases, weights.amplitude);
        } else {
            return WeightedSine(phases, weights);
        }
    }
};

// Every step, with a vector's sines taken through a block sine of the caller's.
struct ThroughBlockSine {
    static constexpr KernelStep Without = KernelStep::None;
    BlockSineFunction compute;

    Lanes Terms(Lanes phases, const SineWeights& weights) const {
        Lanes sines;
        compute(reinterpret_cast<const double*>(&phases), reinterpret_cast<double*>(&sines), Width);
        return Weight(sines, weights.amplitude);
    }
};

void Render(Instrument instrument, uint8_t* buffer, int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    RenderVector(OwnSteps{}, SineError, true, instrument, buffer, sampleCount, phases);
}

// The kernel's sine over a block whose count is a multiple of 4: its terms'
// own step, for amplitudes of 1.
void BlockSines(const double* phases, double* sines, int32_t count) {
    const SineWeights unit = WeighSine(Broadcast(1.0));
    for (int32_t i = 0; i < count; i += Width) {
        const int32_t left = count - i;
        const int32_t size = static_cast<int32_t>(sizeof(double)) * (left < Width ? left : Width);
        Lanes x = {};
        __builtin_memcpy(&x, phases + i, size);
        const Lanes sine = WeightedSine(x, unit);
        __builtin_memcpy(sines + i, &sine, size);
    }
}

void RenderWithSine(BlockSineFunction sine, double sineError, bool guarded, Instrument instrument, uint8_t* buffer,
                    int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    RenderVector(ThroughBlockSine{sine}, sineError, guarded, instrument, buffer, sampleCount, phases);
}

// The kernel without one step. It takes no sample again: with a step left
// out, the sums are wrong, and many would seem near a truncation point.
template <KernelStep Without>
void RenderWithout(Instrument instrument, uint8_t* buffer, int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    RenderVector(OwnSteps<Without>{}, SineError, Without == KernelStep::None, instrument, buffer, sampleCount, phases);
}

void RenderWithout(KernelStep step, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                   double (&phases)[PhaseTableSize]) {
    using enum KernelStep;
    using Render = void (*)(Instrument, uint8_t*, int32_t, double(&)[PhaseTableSize]);
    static constexpr Render renders[] = {
        RenderWithout<None>,      RenderWithout<Envelopes>,    RenderWithout<Wrap>,  RenderWithout<KernelStep::Sine>,
        RenderWithout<Transpose>, RenderWithout<PartialOrder>, RenderWithout<Bytes>, RenderWithout<Guard>,
        RenderWithout<Sound>,     RenderWithout<PhaseSteps>};
    renders[static_cast<int>(step)](instrument, buffer, sampleCount, phases);
}

constexpr VectorKernelTesting Testing = {BlockSines, SineError, RenderWithSine, RenderWithout};

}  // namespace

extern const VectorKernel Kernel = {Render, &Testing};

}  // namespace TIMBROLA_KERNEL_NAMESPACE
