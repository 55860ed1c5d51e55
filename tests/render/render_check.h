// Checks shared by the renderer tests: byte-for-byte comparison with the plain
// renderer and the facts every rendered sound of a valid table shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/instrument.h"
#include "render/render_paths.h"
#include "render/renderer.h"

// Renders the sequence one after another with the plain renderer, from an
// all-zero phase table as a new run has it; one buffer per render.
std::vector<std::vector<uint8_t>> ReferenceRun(const std::vector<Instrument>& sequence,
                                               const std::vector<int32_t>& sampleCounts);

// Renders with RenderInstrumentWithPhases and with the plain renderer, both
// from the given phases; success when the bytes and the phases left agree.
::testing::AssertionResult MatchesPlainRendererFrom(Instrument instrument, int32_t sampleCount,
                                                    const double (&startPhases)[PhaseTableSize]);

// Success when the buffers and then the phase tables are equal; otherwise
// names the first difference.
::testing::AssertionResult SameBytesAndPhases(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual,
                                              const double (&expectedPhases)[PhaseTableSize],
                                              const double (&actualPhases)[PhaseTableSize]);

// Success when the buffers are equal; otherwise names the first differing sample.
::testing::AssertionResult SameBytes(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual);

// Renders every order of one, two or three of the instruments (and the first
// one twice), each in a new run on the given path; success when every render
// equals the plain renderer's, starts silent and holds no 255.
::testing::AssertionResult EveryOrderMatchesPlainRenderer(const std::vector<Instrument>& three,
                                                          const std::vector<int32_t>& sampleCounts, RenderPath path);

// The orders EveryOrderMatchesPlainRenderer renders, as positions in its three.
std::vector<std::vector<int>> RenderOrders();

// The instrument's records and points as bytes, to see that nothing wrote them.
std::vector<uint8_t> TableBytes(Instrument instrument);

// Success when samples 0 to 44 (t = 0 and 1 ms) are 127 and no sample is 255.
::testing::AssertionResult SilentStartAndNo255(const std::vector<uint8_t>& bytes);
