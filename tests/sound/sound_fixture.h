// Helpers of the sound tests: scratch directories, WAVE files written by hand
// or with libsndfile, a sound server of their own, and runs of the probe
// process with an environment of the test's choosing.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace soundtest {

// A fresh directory under the temporary directory, removed with its contents.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The directory.
    const std::filesystem::path& Path() const { return path_; }
    // Path() / name.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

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

// A process started with exactly the given arguments and environment, its
// stdout sent to a file; ended with SIGTERM and waited for unless it has been.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                 const std::filesystem::path& output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when it could not be started.
    bool Running() const { return pid_ > 0; }
    // Waits for it to end; the exit code, or -1 when it did not exit normally.
    int Wait();
    // Sends the signal, then waits as Wait() does.
    int Stop(int signal);

private:
    int pid_ = -1;
};

// The full path of a program found in $PATH; empty when there is none.
std::filesystem::path FindProgram(const std::string& name);

// A PulseAudio server of the caller's own on a socket in a folder, with one
// null sink "cap" in the sound files' format (8-bit mono at 22,050 Hz), so
// nothing is resampled; stopped when destroyed. Without norewinds the sink
// drops a stream's first samples.
class NullSinkServer {
public:
    // How clients hand the server their samples. With shared memory, as on a
    // desktop, sounds arrive sooner, but this server version now and then
    // aborts on an assertion in memblock_replace_import when a stream closes
    // while it records.
    enum class Transport { Socket, SharedMemory };

    // Starts pulseaudio from $PATH with HOME and XDG_RUNTIME_DIR inside folder,
    // its output in folder/server.log, and waits up to 10 s for its socket.
    explicit NullSinkServer(const std::filesystem::path& folder, Transport transport = Transport::Socket);

    // False when pulseaudio is missing or did not come up.
    bool Started() const { return started_; }
    // The value for PULSE_SERVER.
    std::string Address() const { return "unix:" + socket_.string(); }
    // HOME, XDG_RUNTIME_DIR and PULSE_SERVER for a client of this server.
    std::vector<std::string> ClientEnvironment() const;

private:
    std::filesystem::path socket_;
    std::vector<std::string> environment_;  // the server's own
    std::optional<ChildProcess> process_;
    bool started_ = false;
};

// What the probe process did.
struct ProbeRun {
    int exitCode = -1;              // -1 when it did not exit normally
    std::vector<int> results;       // each call's return value, in order
    std::vector<long long> micros;  // each call's duration
    std::string errors;             // everything it wrote to stderr
};

// Runs the probe with these arguments and exactly this environment (plus the
// sanitizers' options, when set in the test's own environment).
ProbeRun RunProbe(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                  const std::filesystem::path& scratch);

}  // namespace soundtest
