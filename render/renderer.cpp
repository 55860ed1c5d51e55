// The renderer: additive synthesis of one instrument into unsigned 8-bit
// samples. Times are whole milliseconds, frequencies hertz, phases radians.
// The work is done one millisecond (22 or 23 samples) at a time: every
// envelope is looked up once per millisecond, and each partial is stepped
// through the whole block before the next, so each sample's sum still takes
// its terms in partial order. The bytes are exactly those of evaluating every
// envelope and oscillator sample by sample.
#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Two pi as the renderer defines it (2 x 3.14159), in radians.
constexpr double TwoPi = 6.28318;

// Phase advance of one hertz over one sample, in radians.
constexpr double PhaseStepPerHertz = 6.28318 / 22050;

// Most samples in one block; a millisecond never holds more than 23.
constexpr int32_t BlockCapacity = 32;

// Output byte of a zero sum; also what every sample is when the peak sum is 0.
constexpr uint8_t SilenceByte = 127;

// The run's oscillator phases, one per partial index; zero at program start.
double RunPhases[PhaseTableSize] = {};

// Adds one sample's phase step (radians) and wraps once at two pi.
void AdvancePhase(double& phase, double step) {
    phase = phase + step;
    if (phase >= TwoPi) {
        phase = phase - TwoPi;
    }
}

// Time of sample n in whole milliseconds: 32-bit product and quotient, kept
// as 16 bits (both wrap as two's complement).
int16_t SampleTime(int32_t n) {
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(n) * 1000u);
    return static_cast<int16_t>(product / SampleRate);
}

// Value of an envelope at time t (ms): the first segment j with
// points[j].time <= t <= points[j + 1].time, interpolated; 0.0 if none.
// The scan starts at segment `first`, which is moved past every segment that
// ends before t: while t does not decrease, none of those can match again.
double EnvelopeValue(const EnvelopePoint* points, int16_t pointCount, int16_t t, int& first) {
    const int lastSegment = pointCount - 2;
    while (first <= lastSegment && points[first + 1].time < t) {
        ++first;
    }
    for (int j = first; j <= lastSegment; ++j) {
        if (points[j].time <= t && points[j + 1].time >= t) {
            const auto elapsed = static_cast<int16_t>(t - points[j].time);
            const auto span = static_cast<int16_t>(points[j + 1].time - points[j].time);
            const double r = static_cast<double>(elapsed) / span;
            return points[j].value * (1 - r) + points[j + 1].value * r;
        }
    }
    return 0.0;
}

// Sum of the partials' amplitude peaks, each peak taken from 0 up, in 16 bits.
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

// Byte of one sample from its sum s: 127 (1 + s / peakSum), truncated toward
// zero, low 8 bits.
uint8_t OutputByte(double sum, int16_t peakSum) {
    if (peakSum == 0) {
        return SilenceByte;
    }
    const double v = 127.0 * (1.0 + sum / peakSum);
    return static_cast<uint8_t>(static_cast<int32_t>(v));
}

}  // namespace

double NextPartialSample(double frequency, double& phase) {
    const double result = std::sin(phase);
    AdvancePhase(phase, frequency * PhaseStepPerHertz);
    return result;
}

void RenderInstrumentWithPhases(Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                                double (&phases)[PhaseTableSize]) {
    const int partialCount = std::clamp<int>(instrument.partialCount, 0, PhaseTableSize);
    const int16_t peakSum = PeakSum(instrument, partialCount);
    int ampFirst[PhaseTableSize] = {};
    int freqFirst[PhaseTableSize] = {};
    int16_t previousTime = std::numeric_limits<int16_t>::min();
    double sums[BlockCapacity];

    for (int32_t start = 0; start < sampleCount;) {
        const int16_t t = SampleTime(start);
        int32_t length = 1;
        while (length < BlockCapacity && length < sampleCount - start && SampleTime(start + length) == t) {
            ++length;
        }
        if (t < previousTime) {
            std::fill(ampFirst, ampFirst + PhaseTableSize, 0);
            std::fill(freqFirst, freqFirst + PhaseTableSize, 0);
        }
        previousTime = t;

        std::fill(sums, sums + length, 0.0);
        for (int k = 0; k < partialCount; ++k) {
            const Partial& partial = instrument.partials[k];
            const double a = EnvelopeValue(partial.ampPoints, partial.ampPointCount, t, ampFirst[k]);
            const double f = EnvelopeValue(partial.freqPoints, partial.freqPointCount, t, freqFirst[k]);
            double phase = phases[k];
            if (a == 0.0) {
                // The term sin * a would be +0.0 or -0.0, and adding either leaves
                // a sum unchanged unless it is -0.0, which it never is: it starts
                // at +0.0, and a sum is -0.0 only when both terms are.
                const double step = f * PhaseStepPerHertz;
                for (int32_t i = 0; i < length; ++i) {
                    AdvancePhase(phase, step);
                }
            } else {
                for (int32_t i = 0; i < length; ++i) {
                    sums[i] = sums[i] + NextPartialSample(f, phase) * a;
                }
            }
            phases[k] = phase;
        }
        for (int32_t i = 0; i < length; ++i) {
            buffer[start + i] = OutputByte(sums[i], peakSum);
        }
        start += length;
    }
}

void RenderInstrument(Instrument instrument, uint8_t* buffer, int32_t sampleCount) {
    RenderInstrumentWithPhases(instrument, buffer, sampleCount, RunPhases);
}
