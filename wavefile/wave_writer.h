// Writes an Instrument as a RIFF WAVE file: 8-bit unsigned mono PCM at
// 22,050 samples per second, with a 44-byte header.
#pragma once

#include <cstdint>

#include "render/instrument.h"

// Number of samples stored for an instrument of the given duration (ms):
// the whole samples in that time, rounded up to an even count.
int32_t WaveSampleCount(int16_t duration);

// Renders the instrument and writes it under fileName, relative to the
// current directory, replacing a file or link of that name. Returns 1 when the
// complete file is in place, 0 otherwise; on failure the name is left as it
// was and no temporary file remains. Durations outside 1 to 2,972 ms and
// more partials than the phase table holds are refused before anything is
// created.
int WriteInstrumentWave(Instrument instrument, const char* fileName);
