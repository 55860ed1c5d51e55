// Helpers for the WAVE writer's tests: renders beside the test's own, a test tone of any duration (in milliseconds) and
// small readers of files and directories, beside the shared scratch directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/instrument.h"
#include "render/renderer.h"
#include "tests/support/bound_phase_table.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

// Exit status of a child whose preparations (limits, identity) failed.
inline constexpr int ChildSetupFailed = 100;

// The bytes RenderInstrument would give for the instrument and sample count
// with phases bound, from a copy of them: phases stay as they are.
std::vector<uint8_t> RenderFromACopyOf(const PhaseTable& phases, Instrument instrument, int32_t sampleCount);

// One partial at 440 Hz with envelopes that reach far beyond any duration
// used in the tests, so that it sounds for the whole of the given duration.
Instrument TestTone(int16_t duration);

// Makes the kernel refuse files without a name (O_TMPFILE) in this process
// and the children it makes from now on, as file systems without them do;
// false when the filter could not be installed.
bool RefuseUnnamedFiles();

// The names in a directory, without "." and "..", sorted.
std::vector<std::string> DirectoryEntries(const std::string& path = ".");

// The little-endian unsigned 32-bit value at offset in bytes.
uint32_t Le32At(const std::vector<uint8_t>& bytes, std::size_t offset);
