// Test helpers: files through plain streams and libsndfile, the probe with its
// output sent to files in the scratch directory.
#include "sound_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace soundtest {
namespace {

// Shifts each byte out by value, lowest first, so the file is the same on a machine of either byte
// order: 22050 (0x5622) in 2 bytes gives 22 56. bytes may be at most 4, as a wider shift of a
// 32-bit value is undefined.
void PutLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Closing is also what completes a written file's header, so the file is ready for a reader once
// its handle is gone.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

SndfileHandle OpenForWriting(const std::filesystem::path& file, int format, int sampleRate, int channels) {
    // libsndfile takes the format from info when it writes; when it reads, it fills info in
    // instead.
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SndfileHandle handle(sf_open(file.c_str(), SFM_WRITE, &info));
    // A failed open leaves no handle to ask, and a null one gives the error of the last open.
    if (!handle) throw std::runtime_error(std::string("sf_open for writing: ") + sf_strerror(nullptr));
    return handle;
}

}  // namespace

void WritePcmWaveHeader(const std::filesystem::path& file, int sampleRate, int channels, int bits,
                        std::uint32_t dataBytes) {
    std::ofstream out(file, std::ios::binary);
    // One sample for every channel: 16-bit stereo makes 2 * 16 / 8 = 4 bytes.
    const auto frameBytes = static_cast<std::uint32_t>(channels * bits / 8);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data chunk's head make 36, then the samples.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4);  // fmt chunk size
    PutLittleEndian(out, 1, 2);   // PCM
    PutLittleEndian(out, static_cast<std::uint32_t>(channels), 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate) * frameBytes, 4);  // bytes per second
    PutLittleEndian(out, frameBytes, 2);                                           // block align
    PutLittleEndian(out, static_cast<std::uint32_t>(bits), 2);                     // bits per sample
    out.write("data", 4);
    PutLittleEndian(out, dataBytes, 4);
}

void WriteU8MonoWave(const std::filesystem::path& file, int sampleRate, const std::vector<std::uint8_t>& samples) {
    WritePcmWaveHeader(file, sampleRate, 1, 8, static_cast<std::uint32_t>(samples.size()));
    // The header's stream has closed by now, so its 44 bytes are in the file; without app this
    // open would truncate them.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
}

void WriteSndfileWave(const std::filesystem::path& file, int subformat, int sampleRate, int channels,
                      const std::vector<short>& samples) {
    const auto handle = OpenForWriting(file, SF_FORMAT_WAV | subformat, sampleRate, channels);
    // The count is in frames, not samples, and rounds down: 7 stereo samples write 3 frames and
    // drop the last sample.
    sf_writef_short(handle.get(), samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
}

void WriteSndfileWave(const std::filesystem::path& file, int subformat, int sampleRate, int channels,
                      const std::vector<int>& samples) {
    const auto handle = OpenForWriting(file, SF_FORMAT_WAV | subformat, sampleRate, channels);
    sf_writef_int(handle.get(), samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
}

void WriteSndfileWave(const std::filesystem::path& file, int subformat, int sampleRate, int channels,
                      const std::vector<float>& samples) {
    const auto handle = OpenForWriting(file, SF_FORMAT_WAV | subformat, sampleRate, channels);
    sf_writef_float(handle.get(), samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
}

void WriteSndfileAiff(const std::filesystem::path& file, int subformat, int sampleRate, int channels,
                      const std::vector<short>& samples) {
    const auto handle = OpenForWriting(file, SF_FORMAT_AIFF | subformat, sampleRate, channels);
    sf_writef_short(handle.get(), samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
}

// Gives the expected bytes for a lossy format such as mu-law, where the samples written differ
// from those read back. A file that can't be opened gives an empty vector.
std::vector<std::uint8_t> DecodeToFloatBytes(const std::filesystem::path& file) {
    SF_INFO info{};
    const SndfileHandle handle(sf_open(file.c_str(), SFM_READ, &info));
    if (!handle) return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    // The header's frame count sized the buffer; this cuts it to the frames really decoded, so a
    // short read leaves no trailing zeros to compare.
    samples.resize(static_cast<std::size_t>(sf_readf_float(handle.get(), samples.data(), info.frames) * info.channels));
    return AsBytes(samples);
}

int ChannelCount(const std::filesystem::path& file) {
    SF_INFO info{};
    const SndfileHandle handle(sf_open(file.c_str(), SFM_READ, &info));
    return handle ? info.channels : 0;
}

// Values wrap at 256: with step 41 and offset 5, sample 7 is 292, stored as 36. An odd step passes
// through all 256 values before it repeats. count must be at least 1, since front() and back()
// need an element.
std::vector<std::uint8_t> Pattern(std::size_t count, unsigned step, unsigned offset) {
    std::vector<std::uint8_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::uint8_t>(i * step + offset);
    samples.front() = 0x01;
    samples.back() = 0xFF;
    return samples;
}

// Output goes to files rather than pipes, so the probe can't block on a full pipe while this
// waits, and ProbeCallsReturned can count its lines meanwhile. Both files have fixed names in
// scratch, so runs that overlap need directories of their own.
ProbeRun RunProbe(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                  const std::filesystem::path& scratch) {
    std::vector<std::string> argumentStrings{SOUND_PROBE_PATH};
    argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentStrings;
    for (const auto& [name, value] : environment)
        environmentStrings.push_back(name + "=" + value);
    // The child gets nothing else from this process's environment, so a variable the test leaves
    // out is really unset there.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) environmentStrings.push_back(std::string(name) + "=" + value);
    }
    const std::filesystem::path outFile = scratch / "probe.stdout";
    const std::filesystem::path errFile = scratch / "probe.stderr";
    ChildSetup setup;
    setup.environment = std::move(environmentStrings);
    setup.input = "/dev/null";
    setup.output = outFile;
    setup.errors = errFile;
    ProbeRun run;
    const auto start = std::chrono::steady_clock::now();
    ChildProcess probe(argumentStrings, setup);
    // Here the run keeps its defaults: exitCode -1 and no results.
    if (!probe.Running()) return run;
    // Waiting comes before reading the files, so they hold everything the probe wrote.
    run.exitCode = probe.Wait().code;
    run.lifeMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::istringstream lines(ReadText(outFile));
    int result = 0;
    long long micros = 0;
    int bells = 0;
    // Each call is three numbers: "1 250000 0" is a result of 1 after 250,000 microseconds with no
    // bell. Reading stops at the first incomplete or non-numeric triple, so the three vectors stay
    // equally long and one index fits them all.
    while (lines >> result >> micros >> bells) {
        run.results.push_back(result);
        run.micros.push_back(micros);
        run.bells.push_back(bells);
    }
    run.errors = ReadText(errFile);
    return run;
}

std::size_t ProbeCallsReturned(const std::filesystem::path& scratch) {
    const std::string output = ReadText(scratch / "probe.stdout");
    // Counts line ends, so a line still being written doesn't count as a returned call.
    return static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n'));
}

}  // namespace soundtest
