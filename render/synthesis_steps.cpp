// The shared steps of the render paths. The exact pass goes one partial at a
// time over a stretch: each envelope is looked up once per millisecond (22
// or 23 samples), resuming from the segment it matched last; a silent
// partial only has its phase stepped; each sounding one adds its terms to a
// sum per sample, partial after partial, so each sample's sum still takes its
// terms in partial order. The bytes are exactly those of evaluating every
// envelope and oscillator sample by sample.
#include "render/synthesis_steps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace synthesis {
namespace {

// Two phases (radians) side by side, for arithmetic without branches.
using PhasePair = double __attribute__((vector_size(16)));

}  // namespace

// The wrap subtracts two pi or 0.0, and subtracting 0.0 leaves a phase as it
// is; done on a vector it needs no branch, which would be mispredicted once
// per cycle.
double Advance(double phase, double step) {
    const PhasePair twoPi = {TwoPi, TwoPi};
    const PhasePair none = {0.0, 0.0};
    const PhasePair stepped = PhasePair{phase, 0.0} + PhasePair{step, 0.0};
    return (stepped - (stepped >= twoPi ? twoPi : none))[0];
}

int16_t SampleTime(int32_t n) {
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(n) * 1000u);
    return static_cast<int16_t>(product / SampleRate);
}

double EnvelopeValue(const EnvelopePoint* points, int16_t pointCount, int16_t t, int& first) {
    const int j = FindSegment(points, pointCount, t, first);
    if (j < 0) {
        return 0.0;
    }
    const EnvelopePoint& from = points[j];
    const EnvelopePoint& to = points[j + 1];
    if (from.value == 0 && to.value == 0) {
        return 0.0;  // 0 (1 - r) + 0 r, with 0 <= r <= 1
    }
    const auto elapsed = static_cast<int16_t>(t - from.time);
    const auto span = static_cast<int16_t>(to.time - from.time);
    const double r = static_cast<double>(elapsed) / span;
    return from.value * (1 - r) + to.value * r;
}

int RenderedPartialCount(const Instrument& instrument) {
    return std::clamp<int>(instrument.partialCount, 0, PhaseTableSize);
}

int16_t PeakSum(const Instrument& instrument, int partialCount) {
    int16_t sum = 0;
    for (int k = 0; k < partialCount; ++k) {
        const Partial& partial = instrument.partials[k];
        int16_t peak = 0;
        for (int j = 0; j < partial.ampPointCount; ++j) {
            peak = std::max(peak, partial.ampPoints[j].value);
        }
        sum = static_cast<int16_t>(sum + peak);
    }
    return sum;
}

uint8_t OutputByte(double sum, int16_t peakSum) {
    if (peakSum == 0) {
        return SilenceByte;
    }
    const double v = 127.0 * (1.0 + sum / peakSum);
    return static_cast<uint8_t>(static_cast<int32_t>(v));
}

// Below this sample, the times of it and the next BlockCapacity samples
// neither wrap in 32 bits nor in 16: SampleTime(n) = floor(n 1000 / 22050).
constexpr int32_t PlainTimeLimit = std::numeric_limits<int16_t>::max() * (SampleRate / 1000) - 2 * BlockCapacity;

namespace {

// Where times are plain, the first sample of the millisecond after time t,
// t + 1, by ceiling division; at most BlockCapacity samples after any of t's.
int32_t NextMillisecondStart(int32_t t) {
    return ((t + 1) * SampleRate + 999) / 1000;
}

// A stretch all of whose milliseconds start below PlainTimeLimit: each
// millisecond's time one more than the last one's, and its first sample
// taken from that time alone, so that no millisecond waits for the one
// before it.
Stretch LayOutPlainStretch(int32_t start, int32_t sampleCount, int maxMillis, int16_t& previousTime) {
    Stretch stretch;
    int32_t t = SampleTime(start);
    int32_t n = start;
    for (int m = 0; m < maxMillis && n < sampleCount; ++m, ++t) {
        stretch.times[m] = static_cast<int16_t>(t);
        stretch.timeFell[m] = m == 0 && t < previousTime;
        stretch.begin[m] = n - start;
        n = std::min(NextMillisecondStart(t), sampleCount);
        stretch.millis = m + 1;
    }
    if (stretch.millis > 0) {
        previousTime = stretch.times[stretch.millis - 1];
    }
    stretch.begin[stretch.millis] = n - start;
    return stretch;
}

}  // namespace

Stretch LayOutStretch(int32_t start, int32_t sampleCount, int maxMillis, int16_t& previousTime) {
    if (start >= 0 && start < PlainTimeLimit - maxMillis * BlockCapacity) {
        return LayOutPlainStretch(start, sampleCount, maxMillis, previousTime);
    }
    // Near the limit and past it, each millisecond's end found sample by
    // sample, from the times themselves.
    Stretch stretch;
    int32_t n = start;
    while (stretch.millis < maxMillis && n < sampleCount) {
        const int16_t t = SampleTime(n);
        stretch.times[stretch.millis] = t;
        stretch.timeFell[stretch.millis] = t < previousTime;
        stretch.begin[stretch.millis] = n - start;
        previousTime = t;
        int32_t length = 1;
        while (length < BlockCapacity && length < sampleCount - n && SampleTime(n + length) == t) {
            ++length;
        }
        n += length;
        ++stretch.millis;
    }
    stretch.begin[stretch.millis] = n - start;
    return stretch;
}

void LookUpEnvelopes(const Partial& partial, const Stretch& stretch, EnvelopeCursor& cursor, double* amplitude,
                     double* step) {
    for (int m = 0; m < stretch.millis; ++m) {
        if (stretch.timeFell[m]) {
            cursor = EnvelopeCursor{};
        }
        const int16_t t = stretch.times[m];
        amplitude[m] = EnvelopeValue(partial.ampPoints, partial.ampPointCount, t, cursor.amplitude);
        step[m] = EnvelopeValue(partial.freqPoints, partial.freqPointCount, t, cursor.frequency) * PhaseStepPerHertz;
    }
}

// The envelopes are looked up first, so that the sin() calls of the whole
// stretch follow one another.
double AddPartial(const Partial& partial, const Stretch& stretch, EnvelopeCursor& cursor, double phase, double* sums) {
    double amplitude[StretchMillis];
    double step[StretchMillis];  // radians per sample
    LookUpEnvelopes(partial, stretch, cursor, amplitude, step);
    for (int m = 0; m < stretch.millis; ++m) {
        const double a = amplitude[m];
        const int32_t begin = stretch.begin[m];
        const int32_t end = stretch.begin[m + 1];
        if (a != 0.0) {
            for (int32_t i = begin; i < end; ++i) {
                // The next phase first, so that the next sin() need not wait for it.
                const double next = Advance(phase, step[m]);
                sums[i] = sums[i] + std::sin(phase) * a;
                phase = next;
            }
            continue;
        }
        // A silent partial adds sin * 0.0, that is +0.0 or -0.0, which leaves a
        // sum unchanged unless it is -0.0, and it never is: it starts at +0.0,
        // and a sum is -0.0 only when both terms are. So only the phase moves.
        phase = Advance(phase, step[m]);
        // At 0 Hz a phase below two pi, once stepped, stays as it is.
        if (step[m] != 0.0 || phase >= TwoPi) {
            for (int32_t i = begin + 1; i < end; ++i) {
                phase = Advance(phase, step[m]);
            }
        }
    }
    return phase;
}

void RenderExactStretch(const Instrument& instrument, int partialCount, int16_t peakSum, const Stretch& stretch,
                        EnvelopeCursor* cursors, double* phases, uint8_t* out) {
    double sums[StretchMillis * BlockCapacity];
    const int32_t length = stretch.begin[stretch.millis];
    std::fill(sums, sums + length, 0.0);
    for (int k = 0; k < partialCount; ++k) {
        phases[k] = AddPartial(instrument.partials[k], stretch, cursors[k], phases[k], sums);
    }
    for (int32_t i = 0; i < length; ++i) {
        out[i] = OutputByte(sums[i], peakSum);
    }
}

}  // namespace synthesis
