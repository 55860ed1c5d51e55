// Writes an Instrument as a RIFF WAVE file of 8-bit unsigned mono PCM at
// 22,050 samples per second: a 44-byte header, then N sample bytes. Sizes are
// in bytes, durations in milliseconds, all header integers little-endian.
// The file is written under a temporary name in the target's directory and
// renamed onto its name only when complete and closed.
#include "wavefile/wave_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "render/renderer.h"

namespace {

// The buffer size travels as a 16-bit quantity, so no sound may need more.
constexpr int32_t LargestSampleCount = 65535;

// Bytes in the RIFF, format and data chunk headers together.
constexpr std::size_t HeaderSize = 44;

// Attempts at finding an unused temporary name before giving up.
constexpr int TemporaryNameAttempts = 64;

// Outcome of one operation at the file-system boundary.
enum class IoResult { Done, Failed };

// The temporary file while it is being written: on scope exit a descriptor
// still open is closed and a name not yet renamed is removed.
struct TemporaryFile {
    std::string path;     // the temporary name, in the target's directory
    int descriptor = -1;  // open for writing, or -1 once closed
    bool named = false;   // whether path names a file this call created

    ~TemporaryFile() {
        if (descriptor >= 0) close(descriptor);
        if (named) unlink(path.c_str());
    }
};

// Appends a four-character chunk code, without its terminating zero.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

// Appends a 16-bit value, low byte first.
void PutLe16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Appends a 32-bit value, low half first.
void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
    PutLe16(out, static_cast<uint16_t>(value));
    PutLe16(out, static_cast<uint16_t>(value >> 16));
}

// The 44 header bytes for sampleCount samples, chunk by chunk in file order.
std::vector<uint8_t> WaveHeader(uint32_t sampleCount) {
    std::vector<uint8_t> header;
    header.reserve(HeaderSize);

    // RIFF chunk: its size counts everything after the size field, that is
    // the 36 header bytes that follow plus the samples.
    PutTag(header, "RIFF");
    PutLe32(header, sampleCount + static_cast<uint32_t>(HeaderSize - 8));
    PutTag(header, "WAVE");

    // Format chunk: a 16-byte PCM format record.
    PutTag(header, "fmt ");
    PutLe32(header, 16);
    PutLe16(header, 1);                                  // format tag: integer PCM
    PutLe16(header, 1);                                  // channels: mono
    PutLe32(header, static_cast<uint32_t>(SampleRate));  // sample frames per second
    PutLe32(header, static_cast<uint32_t>(SampleRate));  // bytes per second: one byte a frame
    PutLe16(header, 1);                                  // block alignment: bytes in one sample frame
    PutLe16(header, 8);                                  // bits per sample

    // Data chunk: the samples; their count is even, so no pad byte follows.
    PutTag(header, "data");
    PutLe32(header, sampleCount);
    return header;
}

// A hard-to-guess suffix for a temporary name; uniqueness itself comes from
// the exclusive create, which is retried on a clash.
std::string NameSuffix() {
    static uint64_t counter = 0;
    uint64_t bits = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<uint64_t>(getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    // One splitmix64 round spreads the bits over all the characters.
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    bits ^= bits >> 31;

    static const char Alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix.push_back(Alphabet[bits % 36]);
        bits /= 36;
    }
    return suffix;
}

// Creates a new file beside fileName, exclusively and without following
// links, with mode 0666 so that the umask applies as to a plain create.
IoResult CreateTemporaryBeside(const std::string& fileName, TemporaryFile& file) {
    const std::size_t slash = fileName.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        file.path = directory + ".Timbrola-" + NameSuffix();
        file.descriptor = open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file.descriptor >= 0) {
            file.named = true;
            return IoResult::Done;
        }
        if (errno != EEXIST) return IoResult::Failed;
    }
    return IoResult::Failed;
}

// Writes all of bytes, resuming after short writes and interruptions.
IoResult WriteAll(int descriptor, const std::vector<uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return IoResult::Failed;
        written += static_cast<std::size_t>(result);
    }
    return IoResult::Done;
}

// Closes the descriptor; a failure here can be the first sign of lost data.
IoResult CloseChecked(TemporaryFile& file) {
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    return close(descriptor) == 0 ? IoResult::Done : IoResult::Failed;
}

// Puts the finished file under its name, replacing whatever entry was there
// (a planted link included) instead of writing through it.
IoResult MoveIntoPlace(TemporaryFile& file, const std::string& fileName) {
    if (rename(file.path.c_str(), fileName.c_str()) != 0) return IoResult::Failed;
    file.named = false;
    return IoResult::Done;
}

// Creates the temporary file, renders into a zero-filled buffer of
// sampleCount bytes, writes header and samples, closes and renames; 1 when the
// file is in place, 0 after any failure, which the temporary file doesn't outlive.
int WriteValidatedWave(Instrument instrument, const std::string& fileName, int32_t sampleCount) {
    TemporaryFile file;
    if (CreateTemporaryBeside(fileName, file) != IoResult::Done) return 0;

    std::vector<uint8_t> samples(static_cast<std::size_t>(sampleCount), 0);
    RenderInstrument(instrument, samples.data(), sampleCount);

    if (WriteAll(file.descriptor, WaveHeader(static_cast<uint32_t>(sampleCount))) != IoResult::Done ||
        WriteAll(file.descriptor, samples) != IoResult::Done || CloseChecked(file) != IoResult::Done ||
        MoveIntoPlace(file, fileName) != IoResult::Done)
        return 0;
    return 1;
}

}  // namespace

int32_t WaveSampleCount(int16_t duration) {
    return (static_cast<int32_t>(duration) * SampleRate / 1000 + 1) / 2 * 2;
}

int WriteInstrumentWave(Instrument instrument, const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return 0;
    if (instrument.partialCount < 0 || instrument.partialCount > PhaseTableSize ||
        (instrument.partialCount > 0 && instrument.partials == nullptr))
        return 0;
    const int32_t sampleCount = WaveSampleCount(instrument.duration);
    if (sampleCount <= 0 || sampleCount > LargestSampleCount) return 0;

    try {
        return WriteValidatedWave(instrument, fileName, sampleCount);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
