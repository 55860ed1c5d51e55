// Renders in a new run: one after another, from a phase table made for the
// sequence, all zero, as the run's own is at program start.
#pragma once

#include <cstdint>
#include <vector>

#include "render/instrument.h"
#include "render/render_paths.h"

// Renders sequence[i] into sampleCounts[i] samples on the given path, one
// after another from a new phase table; one buffer per render.
std::vector<std::vector<uint8_t>> RenderInNewRun(const std::vector<Instrument>& sequence,
                                                 const std::vector<int32_t>& sampleCounts, RenderPath path);

// The same with RenderInstrumentWithPhases, on the path the run uses.
std::vector<std::vector<uint8_t>> RenderInNewRun(const std::vector<Instrument>& sequence,
                                                 const std::vector<int32_t>& sampleCounts);

// The paths this CPU runs: the exact one, then each vector path it can run
// (on x86-64 with AVX-512, also the AVX2 one).
std::vector<RenderPath> RunnablePaths();
