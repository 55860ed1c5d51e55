// The steps every render path shares: sample times, envelope lookups, the
// peak sum, the output byte, the layout of a stretch of milliseconds and the
// exact per-partial pass over one. Times are whole milliseconds, frequencies
// hertz, phases radians.
#pragma once

#include <cstdint>

#include "render/instrument.h"
#include "render/renderer.h"

namespace synthesis {

// Most samples that share one millisecond: 22 or 23 at 22,050 per second.
inline constexpr int32_t BlockCapacity = 23;

// Most milliseconds a stretch holds.
inline constexpr int StretchMillis = 48;

// Output byte of a zero sum; also what every sample is when the peak sum is 0.
inline constexpr uint8_t SilenceByte = 127;

// Adds one sample's phase step (radians) and wraps once at two pi.
double Advance(double phase, double step);

// Time of sample n in whole milliseconds: 32-bit product and quotient, kept
// as 16 bits (both wrap as two's complement).
int16_t SampleTime(int32_t n);

// Where the scans of one partial's envelopes start (see EnvelopeValue).
struct EnvelopeCursor {
    int amplitude = 0;  // first amplitude segment to look at
    int frequency = 0;  // first frequency segment to look at
};

// The segment an envelope's value at time t (ms) is interpolated on: the
// first segment j with points[j].time <= t <= points[j + 1].time, or -1 if
// there is none. The scan starts at segment `first`, which is moved past
// every segment that ends before t: while t does not decrease, none of those
// can match again.
inline int FindSegment(const EnvelopePoint* points, int16_t pointCount, int16_t t, int& first) {
    const int lastSegment = pointCount - 2;
    while (first <= lastSegment && points[first + 1].time < t) {
        ++first;
    }
    for (int j = first; j <= lastSegment; ++j) {
        const EnvelopePoint& from = points[j];
        const EnvelopePoint& to = points[j + 1];
        if (from.time <= t && to.time >= t) {
            return j;
        }
    }
    return -1;
}

// Value of an envelope at time t (ms): on the segment FindSegment gives,
// from (1 - r) + to r with r = (t - from's time) / (to's time - from's time);
// 0.0 where it gives -1 or both values are 0.
double EnvelopeValue(const EnvelopePoint* points, int16_t pointCount, int16_t t, int& first);

// The partials a render takes: the first partialCount, none for a negative
// count, and none past PhaseTableSize.
int RenderedPartialCount(const Instrument& instrument);

// Sum of the partials' amplitude peaks, each peak taken from 0 up, in 16 bits.
int16_t PeakSum(const Instrument& instrument, int partialCount);

// Byte of one sample from its sum s: 127 (1 + s / peakSum), truncated toward
// zero, low 8 bits.
uint8_t OutputByte(double sum, int16_t peakSum);

// The milliseconds of a stretch of samples rendered together.
struct Stretch {
    int millis = 0;                    // milliseconds in the stretch
    int16_t times[StretchMillis];      // t of each millisecond
    bool timeFell[StretchMillis];      // t is below the one before: scans start over
    int32_t begin[StretchMillis + 1];  // first sample of each, from the stretch's start;
                                       // begin[millis] is the stretch's length
};

// Lays out the stretch of at most maxMillis milliseconds that starts at
// sample start; previousTime is the time of the sample before it, and becomes
// that of the stretch's last sample.
Stretch LayOutStretch(int32_t start, int32_t sampleCount, int maxMillis, int16_t& previousTime);

// One partial's amplitude and phase step (radians per sample) in each
// millisecond of a stretch, looked up from its envelopes.
void LookUpEnvelopes(const Partial& partial, const Stretch& stretch, EnvelopeCursor& cursor, double* amplitude,
                     double* step);

// Adds one partial's terms over a stretch to sums, sample by sample, and
// returns its phase stepped through the stretch.
double AddPartial(const Partial& partial, const Stretch& stretch, EnvelopeCursor& cursor, double phase, double* sums);

// Renders one stretch exactly into out[0 .. stretch length - 1], stepping
// phases[0 .. partialCount - 1] and the partials' cursors through it.
void RenderExactStretch(const Instrument& instrument, int partialCount, int16_t peakSum, const Stretch& stretch,
                        EnvelopeCursor* cursors, double* phases, uint8_t* out);

}  // namespace synthesis
