// The ways a render can be carried out. The exact path takes every sine
// from libm's sin() and defines the bytes. A vector path computes the same
// phases, the same way, several partials side by side, takes their sines
// with a vector sine, and sums each sample's terms in partial order; where
// its value could lie on the other side of a truncation point from the exact
// one, it recomputes that sample with sin(). Its bytes are the exact path's.
#pragma once

#include <cstdint>

#include "render/instrument.h"
#include "render/renderer.h"

enum class RenderPath {
    Exact,    // sin() for every sounding term
    Avx2,     // x86-64 with AVX2 and FMA: 4 sines at once
    Avx512,   // x86-64 with AVX-512: 8 sines at once
    AdvSimd,  // aarch64: 2 sines at once
};

// A short name for reports: "exact", "avx2", "avx512", "advsimd".
const char* RenderPathName(RenderPath path);

// The vector units a render path may need.
struct VectorUnits {
    bool avx2 = false;
    bool fma = false;
    bool avx512 = false;  // AVX-512 Foundation
    bool advSimd = false;
};

// The units this CPU has.
VectorUnits DetectVectorUnits();

// The fastest path built into this program that a CPU with these units runs;
// Exact when none of the vector paths can run.
RenderPath FastestPath(VectorUnits units);

// Renders as RenderInstrumentWithPhases does, on the given path, which the
// CPU must be able to run; throws std::invalid_argument for a vector path
// not built into this program.
void RenderOnPath(RenderPath path, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                  double (&phases)[PhaseTableSize]);
