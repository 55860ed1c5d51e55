// Csound rendering the same tables as the renderer, for the benchmark: an
// orchestra with one instrument per table, one table-lookup oscillator per
// partial under its two envelopes, generated from the tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/instrument.h"

// Csound's synthesis time for the instruments rendered once each, in
// microseconds: the time of a score that plays them ten times over, less
// that of an empty score, divided by ten; the best of the rounds.
struct CsoundTimes {
    bool ran = false;
    std::string why;  // when it did not run
    int rounds = 0;
    double ksmps1 = 0.0;
    double ksmps22 = 0.0;
};

CsoundTimes MeasureCsound(const Instrument* instruments, int count);

// Csound's rendering of instruments[position] alone, each partial from phase
// 0, at the given ksmps: each sample's sum over the peak sum, as Csound wrote
// it to a file. Empty when csound is missing or fails.
std::vector<float> RenderWithCsound(const Instrument* instruments, int count, int position, int ksmps);

// Spectrum peaks compared by SoundLikeness.
inline constexpr int ComparedPeaks = 10;

// How two renderings of one sound compare.
struct SoundLikeness {
    size_t ourSamples = 0;
    size_t theirSamples = 0;
    double worstFrameDb = 0.0;  // largest difference in level of a 10 ms frame louder than -40 dB full scale
    int peaksShared = 0;        // of our ComparedPeaks strongest spectrum peaks, those within 10 Hz of one of theirs
};

// Our rendering as the renderer's bytes against theirs as values in [-1, 1].
SoundLikeness CompareSounds(const std::vector<uint8_t>& ours, const std::vector<float>& theirs);
