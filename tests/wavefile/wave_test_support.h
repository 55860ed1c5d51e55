// Helpers for the WAVE writer's tests: forked children for process-wide
// faults and renders, a test tone of any duration (in milliseconds) and small
// readers of files and directories, beside the shared scratch directory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/instrument.h"
#include "tests/support/scratch_directory.h"

// Runs body in a forked child and returns the child's exit status (0 to 255),
// or -1 when it ended by a signal. The child ends with _exit, so nothing of
// the test framework runs twice.
int RunInChild(const std::function<int()>& body);

// Exit status of a child whose preparations (limits, identity) failed.
inline constexpr int ChildSetupFailed = 100;

// The bytes RenderInstrument gives for the instrument and sample count in a
// forked child, which starts from this process's phase table as it stands.
std::vector<uint8_t> RenderInChild(Instrument instrument, int32_t sampleCount);

// One partial at 440 Hz with envelopes that reach far beyond any duration
// used in the tests, so that it sounds for the whole of the given duration.
Instrument TestTone(int16_t duration);

// Writes text to path, creating or truncating the file.
void WriteTextFile(const std::string& path, const std::string& text);

// The names in a directory, without "." and "..", sorted.
std::vector<std::string> DirectoryEntries(const std::string& path = ".");

// The little-endian unsigned 32-bit value at offset in bytes.
uint32_t Le32At(const std::vector<uint8_t>& bytes, std::size_t offset);
