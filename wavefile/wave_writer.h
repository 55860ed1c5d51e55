// Writes an Instrument as a RIFF WAVE file: 8-bit unsigned mono PCM at
// 22,050 samples per second, with a 44-byte header.
#pragma once

#include <cstdint>

#include "render/instrument.h"

// Number of samples stored for an instrument of the given duration (ms):
// the whole samples in that time, rounded up to an even count.
int32_t WaveSampleCount(int16_t duration);

// Renders the instrument and writes it under fileName in the current
// directory. Returns 1 when the complete file is in place, 0 otherwise;
// on failure no file of that name and no temporary file is left behind.
int WriteInstrumentWave(Instrument instrument, const char* fileName);
