// Readings of the built-in envelopes that the instrument tests compare:
// an envelope's value at a whole millisecond (the renderer's lookup), a
// partial's amplitude peak, onset and final silence, its settled frequency.
// Times are milliseconds, amplitudes relative units, frequencies hertz.
#pragma once

#include <cstdint>
#include <span>

#include "render/instrument.h"

// The points of an envelope as one view.
std::span<const EnvelopePoint> AmpPoints(const Partial& partial);
std::span<const EnvelopePoint> FreqPoints(const Partial& partial);

// Value at time t: the first segment with time[j] <= t <= time[j + 1],
// interpolated as the renderer does; 0.0 where no segment holds t.
double ValueAt(std::span<const EnvelopePoint> points, int t);

// Whether the envelope has the point (time, value).
bool HasPoint(std::span<const EnvelopePoint> points, int time, int value);

// The instrument's partials as one view.
std::span<const Partial> PartialsOf(const Instrument& instrument);

// Largest value of the envelope, and the time it is first reached.
int16_t PeakValue(std::span<const EnvelopePoint> points);
int16_t PeakTime(std::span<const EnvelopePoint> points);

// Time of the last zero point before the amplitude first becomes positive:
// the millisecond at which the partial starts to sound.
int16_t OnsetTime(const Partial& partial);

// Earliest time from which the amplitude stays 0 to the end of the envelope.
int16_t SilentFromTime(const Partial& partial);

// Frequency at the time of the amplitude peak.
double SettledFrequency(const Partial& partial);

// Whole points of both envelopes of every partial.
int BreakpointCount(const Instrument& instrument);
