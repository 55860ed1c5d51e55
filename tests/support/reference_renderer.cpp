// The plain renderer: a direct transcription of the per-sample algorithm.
#include "tests/support/reference_renderer.h"

#include <cmath>
#include <limits>

// The product is formed unsigned, so it wraps instead of overflowing a signed integer. Sample
// 2,147,483 still gives 2,147,483,000, but the next one wraps to -2,147,483,296 and so gets a
// negative time.
int16_t ReferenceSampleTime(int32_t n) {
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(n) * 1000u);
    return static_cast<int16_t>(product / SampleRate);
}

double ReferenceEnvelopeValue(const EnvelopePoint* points, int16_t pointCount, int16_t t) {
    for (int j = 0; j <= pointCount - 2; ++j) {
        // Both ends count, so at a point shared by two segments the earlier one answers, with r =
        // 1. Between (0 ms, 0) and (100 ms, 50), t = 25 gives r = 0.25 and the value 12.5.
        if (points[j].time <= t && points[j + 1].time >= t) {
            const int16_t elapsed = static_cast<int16_t>(t - points[j].time);
            const int16_t span = static_cast<int16_t>(points[j + 1].time - points[j].time);
            const double r = static_cast<double>(elapsed) / static_cast<double>(span);
            return points[j].value * (1 - r) + points[j + 1].value * r;
        }
    }
    return 0.0;
}

double ReferenceNextPartialSample(double frequency, double& phase) {
    const double result = std::sin(phase);
    phase = phase + frequency * PhaseStepPerHertz;
    // One subtraction is enough while a step is shorter than a full turn; a phase that began in
    // [0, 2 pi) then stays there.
    if (phase >= TwoPi) {
        phase = phase - TwoPi;
    }
    return result;
}

std::vector<double> ReferenceValues(Instrument instrument, int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    int16_t peakSum = 0;
    for (int k = 0; k < instrument.partialCount; ++k) {
        const Partial& partial = instrument.partials[k];
        // Starting from 0 means a partial without a positive amplitude adds nothing to the peak
        // sum.
        int16_t peak = 0;
        for (int j = 0; j < partial.ampPointCount; ++j) {
            if (partial.ampPoints[j].value > peak) {
                peak = partial.ampPoints[j].value;
            }
        }
        peakSum = static_cast<int16_t>(peakSum + peak);
    }
    std::vector<double> values(static_cast<size_t>(sampleCount));
    for (int32_t n = 0; n < sampleCount; ++n) {
        const int16_t t = ReferenceSampleTime(n);
        double s = 0.0;
        bool sounding = false;
        for (int k = 0; k < instrument.partialCount; ++k) {
            const Partial& partial = instrument.partials[k];
            const double a = ReferenceEnvelopeValue(partial.ampPoints, partial.ampPointCount, t);
            const double f = ReferenceEnvelopeValue(partial.freqPoints, partial.freqPointCount, t);
            // The oscillator is stepped even where the amplitude is 0. Skipping it would leave the
            // phase behind when the partial sounds again.
            s = s + ReferenceNextPartialSample(f, phases[k]) * a;
            sounding = sounding || a != 0.0;
        }
        // Tested before the silence case, so an instrument with no peak gives 127 rather than NaN,
        // and the division below never sees 0.
        if (peakSum == 0) {
            values[n] = 127.0;
        } else if (!sounding) {
            values[n] = std::numeric_limits<double>::quiet_NaN();
        } else {
            // With peaks 30 and 20 the divisor is 50: a sum of 50 gives 254, 0 gives 127 and -50
            // gives 0.
            values[n] = 127.0 * (1.0 + s / static_cast<double>(peakSum));
        }
    }
    return values;
}

void ReferenceRender(Instrument instrument, uint8_t* buffer, int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    const std::vector<double> values = ReferenceValues(instrument, sampleCount, phases);
    for (int32_t n = 0; n < sampleCount; ++n) {
        // A silent sample's sum is 0: 127 (1 + 0 / S).
        const double v = std::isnan(values[n]) ? 127.0 : values[n];
        // The conversion to int32_t drops the fraction, so 127.9 becomes 127; it does not round.
        buffer[n] = static_cast<uint8_t>(static_cast<int32_t>(v));
    }
}
