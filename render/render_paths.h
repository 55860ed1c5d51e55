// The ways a render can be carried out. The exact path takes every sine
// from libm's sin() and defines the bytes. A vector path computes the same
// phases, the same way, several partials side by side, takes the sines of a
// whole block with a vector sine, and sums each sample's terms in partial
// order; where its value could lie on the other side of a truncation point
// from the exact one, it recomputes that sample with sin(). Its bytes are the
// exact path's.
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
// CPU must be able to run.
void RenderOnPath(RenderPath path, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                  double (&phases)[PhaseTableSize]);

// A sine of a block: sines[i] = sin(phases[i]) for i < count, count a
// multiple of 4, each within maxError of what sin() gives, wherever
// |phase| <= VectorPhaseLimit.
struct BlockSine {
    void (*compute)(const double* phases, double* sines, int32_t count);
    double maxError;
};

// Phases beyond this size (radians) are rendered on the exact path.
inline constexpr double VectorPhaseLimit = 1e5;

// The vector sine of a vector path.
BlockSine PathSine(RenderPath path);

// Whether a vector path checks each sample against the truncation points.
enum class Guard { On, Off };

// The vector path with a sine of the caller's; Guard::Off shows what the check
// protects against, and is never what a render uses.
void RenderWithBlockSine(RenderPath path, const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer,
                         int32_t sampleCount, double (&phases)[PhaseTableSize]);
