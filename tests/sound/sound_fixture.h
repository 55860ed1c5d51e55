// Helpers of the sound tests: WAVE files written by hand or with libsndfile,
// and runs of the probe process with an environment of the test's choosing.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/null_sink_server.h"
#include "tests/support/scratch_directory.h"

namespace soundtest {

// Writes the plain 44-byte header of an integer PCM WAVE file, without libsndfile,
// announcing dataBytes of samples; the samples are for the caller to append.
void WritePcmWaveHeader(const std::filesystem::path& file, int sampleRate, int channels, int bits,
                        std::uint32_t dataBytes);

// Writes an 8-bit mono PCM WAVE file with a plain 44-byte header, without libsndfile.
void WriteU8MonoWave(const std::filesystem::path& file, int sampleRate, const std::vector<std::uint8_t>& samples);

// Writes interleaved samples with libsndfile as a WAVE file of that subformat
// (SF_FORMAT_PCM_16, SF_FORMAT_FLOAT, ...); short and int samples are stored
// from their high bits down, floats are full scale at ±1.
void WriteSndfileWave(const std::filesystem::path& file, int subformat, int sampleRate, int channels,
                      const std::vector<short>& samples);
void WriteSndfileWave(const std::filesystem::path& file, int subformat, int sampleRate, int channels,
                      const std::vector<int>& samples);
void WriteSndfileWave(const std::filesystem::path& file, int subformat, int sampleRate, int channels,
                      const std::vector<float>& samples);

// The same as an AIFF file, whose 8-bit samples are signed (SF_FORMAT_PCM_S8).
void WriteSndfileAiff(const std::filesystem::path& file, int subformat, int sampleRate, int channels,
                      const std::vector<short>& samples);

// Every interleaved sample of a file as libsndfile decodes it to float, in
// the machine's byte order.
std::vector<std::uint8_t> DecodeToFloatBytes(const std::filesystem::path& file);

// 8-bit samples no device could make up: every byte value in a fixed order,
// the first and last away from silence.
std::vector<std::uint8_t> Pattern(std::size_t count, unsigned step, unsigned offset);

// The channel count of a sound file; 0 when libsndfile can't open it.
int ChannelCount(const std::filesystem::path& file);

// Stores each value in the machine's byte order.
template <typename T>
std::vector<std::uint8_t> AsBytes(const std::vector<T>& values) {
    std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const T value = values[i];
        std::copy_n(reinterpret_cast<const std::uint8_t*>(&value), sizeof(T), bytes.data() + i * sizeof(T));
    }
    return bytes;
}

// What the probe process did.
struct ProbeRun {
    int exitCode = -1;              // -1 when it did not exit normally
    std::vector<int> results;       // each call's return value, in order
    std::vector<long long> micros;  // each call's duration
    std::vector<int> bells;         // the front-end bells each call rang
    std::string errors;             // everything it wrote to stderr
    long long lifeMicros = 0;       // from its start to its end
};

// Runs the probe with these arguments and exactly this environment (plus the
// sanitizers' options, when set in the test's own environment).
ProbeRun RunProbe(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                  const std::filesystem::path& scratch);

// How many calls a probe running in scratch has returned from so far.
std::size_t ProbeCallsReturned(const std::filesystem::path& scratch);

}  // namespace soundtest
