// Writes an Instrument as a RIFF WAVE file: 8-bit unsigned mono PCM at
// 22,050 samples per second, with a 44-byte header.
#pragma once

#include <cstdint>

#include "render/instrument.h"

// Number of samples stored for an instrument of the given duration (ms):
// the whole samples in that time, rounded up to an even count.
[[nodiscard]] int32_t WaveSampleCount(int16_t duration);

// The step at which writing a sound file stopped.
enum class WaveWriteStep {
    None,    // nothing failed: the file is in place
    Refuse,  // the name or the instrument can't be written at all
    Create,  // no file could be made in the target's directory
    Render,  // no memory for the samples
    Write,   // the header or the samples
    Sync,    // making the contents durable
    Place,   // giving the finished file its name
};

// What became of writing one sound file: the failed step and the errno it
// gave (EINVAL for a refusal, ENOMEM when the samples found no memory).
struct [[nodiscard]] WaveWriteResult {
    WaveWriteStep failedStep = WaveWriteStep::None;
    int error = 0;

    bool Succeeded() const { return failedStep == WaveWriteStep::None; }
};

// Renders the instrument and writes it under fileName, relative to the
// current directory, replacing a file or link of that name. On failure the
// name is left as it was and no temporary file remains. Durations outside 1
// to 2,972 ms and more partials than the phase table holds are refused before
// anything is created.
//
// The contents reach the disk before the file takes its name, and the name
// reaches it before this returns: a crash or a power cut leaves either the
// whole file or none. Where the file system can, the file is made without a
// name until it is complete, so even a kill leaves nothing behind; elsewhere
// it is written under a hidden name beside the target, and hidden files that
// dead runs left are removed the next time a file is written there.
WaveWriteResult WriteWaveFile(Instrument instrument, const char* fileName);

// WriteWaveFile's outcome as 1 when the complete file is in place, 0 otherwise.
[[nodiscard]] int WriteInstrumentWave(Instrument instrument, const char* fileName);
