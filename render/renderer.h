// Additive renderer: turns an Instrument into unsigned 8-bit samples at
// 22,050 samples per second, one sine oscillator per partial index.
// The oscillator phases (radians) live in one table for the whole run, so a
// render continues each partial index from where the previous render left it.
#pragma once

#include <cstdint>

#include "render/instrument.h"

// Samples per second of every rendered sound.
inline constexpr int32_t SampleRate = 22050;

// Entries in the phase table; no instrument may have more partials.
inline constexpr int PhaseTableSize = 21;

// Returns sin(phase), then advances phase by frequency (Hz) for one sample
// and wraps it once into [0, two pi).
double NextPartialSample(double frequency, double& phase);

// Fills buffer[0 .. sampleCount - 1] with the instrument's samples;
// 127 is silence, and every sample is 127 when the amplitude peaks sum to 0.
// Continues from the run's phase table. Partials past PhaseTableSize are left out.
void RenderInstrument(Instrument instrument, uint8_t* buffer, int32_t sampleCount);

// Renders as RenderInstrument does, but starts from and leaves its phases in
// the caller's table instead of the run's, which it does not touch.
void RenderInstrumentWithPhases(Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                                double (&phases)[PhaseTableSize]);
