// Readings of the built-in envelopes for the instrument tests.
#include "tests/instruments/table_shape.h"

#include <algorithm>

// Wraps the pointer-and-count pairs of a partial or an instrument in spans and reads facts about
// the envelopes by scanning them from one end. The views copy no points, so they hold only while
// the underlying arrays do. The settled frequency joins both envelopes: the amplitude points give
// the time, the frequency points the value at it.
std::span<const EnvelopePoint> AmpPoints(const Partial& partial) {
    return {partial.ampPoints, static_cast<std::size_t>(partial.ampPointCount)};
}

std::span<const EnvelopePoint> FreqPoints(const Partial& partial) {
    return {partial.freqPoints, static_cast<std::size_t>(partial.freqPointCount)};
}

double ValueAt(std::span<const EnvelopePoint> points, int t) {
    for (std::size_t j = 0; j + 1 < points.size(); ++j) {
        if (points[j].time <= t && points[j + 1].time >= t) {
            // The cast keeps the division fractional: between (0, 100) and (10, 200), t = 4 gives
            // r = 0.4 and the value 140.
            const double r = static_cast<double>(t - points[j].time) / (points[j + 1].time - points[j].time);
            return points[j].value * (1 - r) + points[j + 1].value * r;
        }
    }
    return 0.0;
}

bool HasPoint(std::span<const EnvelopePoint> points, int time, int value) {
    return std::ranges::any_of(points, [&](const EnvelopePoint& p) { return p.time == time && p.value == value; });
}

std::span<const Partial> PartialsOf(const Instrument& instrument) {
    return {instrument.partials, static_cast<std::size_t>(instrument.partialCount)};
}

int16_t PeakValue(std::span<const EnvelopePoint> points) {
    // Starting from 0 makes 0 the result for an envelope without positive values.
    int16_t peak = 0;
    for (const EnvelopePoint& p : points)
        peak = std::max(peak, p.value);
    return peak;
}

int16_t PeakTime(std::span<const EnvelopePoint> points) {
    const int16_t peak = PeakValue(points);
    return std::ranges::find_if(points, [peak](const EnvelopePoint& p) { return p.value == peak; })->time;
}

// Zeros at 0 and 5 followed by 3 at 8 give 5; an envelope that starts above 0 gives 0.
int16_t OnsetTime(const Partial& partial) {
    int16_t onset = 0;
    for (const EnvelopePoint& p : AmpPoints(partial)) {
        if (p.value > 0) break;
        onset = p.time;
    }
    return onset;
}

int16_t SilentFromTime(const Partial& partial) {
    const auto points = AmpPoints(partial);
    // Walks back from the last point, so at least one is needed: values 5, 0, 0 at 10, 20, 30 give
    // 20.
    std::size_t j = points.size() - 1;
    while (j > 0 && points[j - 1].value == 0)
        --j;
    return points[j].time;
}

double SettledFrequency(const Partial& partial) {
    return ValueAt(FreqPoints(partial), PeakTime(AmpPoints(partial)));
}

int BreakpointCount(const Instrument& instrument) {
    int count = 0;
    for (const Partial& partial : PartialsOf(instrument))
        count += partial.ampPointCount + partial.freqPointCount;
    return count;
}
