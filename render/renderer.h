// Additive renderer: turns an Instrument into unsigned 8-bit samples at
// 22,050 samples per second, one sine oscillator per partial index.
// The oscillator phases (radians) live in a phase table; the run keeps one
// for its whole length, so a render continues each partial index from where
// the previous render left it.
#pragma once

#include <cstdint>

#include "render/instrument.h"

// Samples per second of every rendered sound.
inline constexpr int32_t SampleRate = 22050;

// Two pi as the renderer defines it (2 x 3.14159), in radians: the wrap point
// of every phase.
inline constexpr double TwoPi = 6.28318;

// Phase advance of one hertz over one sample, in radians.
inline constexpr double PhaseStepPerHertz = TwoPi / SampleRate;

// Entries in a phase table; no instrument may have more partials.
inline constexpr int PhaseTableSize = 21;

// One phase (radians) per partial index, all zero when made.
struct PhaseTable {
    double phases[PhaseTableSize] = {};
};

// The run's phase table, made on first use and kept until the program ends.
PhaseTable& RunPhaseTable();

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
