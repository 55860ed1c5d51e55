// Fresh runs for tests: work done in a child process forked for it, which
// sees the renderer's phase table as it is at program start (all zero) as
// long as the test process itself never renders through RenderInstrument.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "render/instrument.h"

// Runs work in a forked child and returns the bytes it produced; a child that
// fails to finish is reported as a test failure.
std::vector<uint8_t> InFreshRun(const std::function<std::vector<uint8_t>()>& work);

// Renders sequence[i] into sampleCounts[i] samples with RenderInstrument, one
// after another in one fresh run; one buffer per render.
std::vector<std::vector<uint8_t>> RenderInFreshRun(const std::vector<Instrument>& sequence,
                                                   const std::vector<int32_t>& sampleCounts);
