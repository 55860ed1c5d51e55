// The renderer written out the plain way, sample by sample, for comparison:
// every envelope is scanned from its first segment for every sample, every
// oscillator is stepped on every sample. Times in ms, frequencies in hertz,
// phases in radians, output unsigned 8-bit with 127 as silence.
#pragma once

#include <cstdint>
#include <vector>

#include "render/instrument.h"
#include "render/renderer.h"

// Time of sample n in whole milliseconds, 32-bit arithmetic kept as 16 bits.
int16_t ReferenceSampleTime(int32_t n);

// Envelope value at time t (ms) by a full scan; 0.0 where no segment matches.
double ReferenceEnvelopeValue(const EnvelopePoint* points, int16_t pointCount, int16_t t);

// One oscillator step: returns sin(phase), then advances phase by frequency (Hz).
double ReferenceNextPartialSample(double frequency, double& phase);

// The value 127 (1 + s / S) of each sample before it is truncated to a byte,
// continuing from phases; NaN where every amplitude is 0 (the sum is then 0
// whatever the sines), 127 for every sample when the peak sum S is 0.
std::vector<double> ReferenceValues(Instrument instrument, int32_t sampleCount, double (&phases)[PhaseTableSize]);

// Renders into buffer[0 .. sampleCount - 1], continuing from phases.
void ReferenceRender(Instrument instrument, uint8_t* buffer, int32_t sampleCount, double (&phases)[PhaseTableSize]);
