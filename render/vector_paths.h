// The vector paths built for this processor family, each compiled for its
// own vector unit; reached only through render/render_paths.h.
#pragma once

#include <cstdint>

#include "render/instrument.h"
#include "render/render_paths.h"
#include "render/renderer.h"

#if defined(TIMBROLA_AVX2_PATH)
// Four sines at once with AVX2 and FMA.
void SineAvx2(const double* phases, double* sines, int32_t count);
// The vector path compiled for AVX2.
void RenderVectorAvx2(const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                      double (&phases)[PhaseTableSize]);
// The same sine, eight at once with AVX-512.
void SineAvx512(const double* phases, double* sines, int32_t count);
// The vector path compiled for AVX-512.
void RenderVectorAvx512(const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                        double (&phases)[PhaseTableSize]);
#endif

#if defined(TIMBROLA_ADVSIMD_PATH)
// Two sines at once with AdvSIMD.
void SineAdvSimd(const double* phases, double* sines, int32_t count);
// The vector path compiled for AdvSIMD.
void RenderVectorAdvSimd(const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer,
                         int32_t sampleCount, double (&phases)[PhaseTableSize]);
#endif
