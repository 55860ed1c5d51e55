// Writes an Instrument as a RIFF WAVE file of 8-bit unsigned mono PCM at
// 22,050 samples per second: a 44-byte header, then N sample bytes. Sizes are
// in bytes, durations in milliseconds, all header integers little-endian.
//
// The file is made in the target's directory without a name (O_TMPFILE), or
// under a hidden name where the file system can't, written, synced, and only
// then linked or renamed onto its name. A hidden file is locked for as long as
// its writer lives, so a hidden file nobody holds locked is a dead run's.
#include "wavefile/wave_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "render/renderer.h"

namespace {

// The buffer size travels as a 16-bit quantity, so no sound may need more.
constexpr int32_t LargestSampleCount = 65535;

// Bytes in the RIFF, format and data chunk headers together.
constexpr std::size_t HeaderSize = 44;

// Attempts at finding an unused hidden name before giving up.
constexpr int HiddenNameAttempts = 64;

// The start of every hidden name this writer gives a file it is writing.
constexpr std::string_view HiddenPrefix = ".Timbrola-";

// The result of the call that has just failed, at the step it belongs to:
// the one place where errno becomes a result.
WaveWriteResult FailedAt(WaveWriteStep step) {
    return {step, errno != 0 ? errno : EIO};
}

// A file descriptor, closed on scope exit.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }

    int Get() const { return descriptor_; }
    bool IsOpen() const { return descriptor_ >= 0; }

private:
    int descriptor_;
};

// The file being written, open and locked. A hidden name it was given is
// removed on scope exit unless the file has been moved onto its target; the
// removal comes before the descriptor and its lock are let go.
struct TemporaryFile {
    int directory = -1;  // the target's directory, open for the whole write
    Descriptor descriptor;
    std::string hiddenName;  // empty while the file has no name

    ~TemporaryFile() {
        if (!hiddenName.empty()) unlinkat(directory, hiddenName.c_str(), 0);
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

// A hidden name hard to guess; uniqueness itself comes from the exclusive
// create or link, which is retried on a clash.
std::string HiddenName() {
    static uint64_t counter = 0;
    uint64_t bits = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<uint64_t>(getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    // One splitmix64 round spreads the bits over all the characters.
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    bits ^= bits >> 31;

    static const char Alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name(HiddenPrefix);
    for (int i = 0; i < 8; ++i) {
        name.push_back(Alphabet[bits % 36]);
        bits /= 36;
    }
    return name;
}

// Makes an entry under fresh hidden names until one is not taken; false with
// errno set when making fails otherwise or every name tried was taken.
bool MakeUnderHiddenName(std::string& name, const std::function<bool(const std::string&)>& make) {
    for (int attempt = 0; attempt < HiddenNameAttempts; ++attempt) {
        name = HiddenName();
        if (make(name)) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// Whether name in directory is still the file open as descriptor.
bool StillNamed(int directory, const std::string& name, int descriptor) {
    struct stat named {
    }, opened{};
    return fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(descriptor, &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Removes a hidden file that no running writer holds locked. The check that
// the name is still the file locked keeps a file another run has just made,
// and not yet locked, from being taken for it.
void RemoveIfAbandoned(int directory, const std::string& name) {
    const Descriptor file(openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!file.IsOpen() || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return;
    if (StillNamed(directory, name, file.Get())) unlinkat(directory, name.c_str(), 0);
}

// Removes the hidden files that runs killed while writing left in directory.
void RemoveLeftovers(int directory) {
    const int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(fdopendir(listing), closedir);
    if (!entries) {
        close(listing);
        return;
    }
    while (const dirent* entry = readdir(entries.get())) {
        const std::string name = entry->d_name;
        if (name.starts_with(HiddenPrefix) && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN))
            RemoveIfAbandoned(directory, name);
    }
}

// Creates the file under a hidden name, exclusively and without following
// links, and locks it; retried when a cleaning run took the name away in the
// moment before the lock.
WaveWriteResult CreateHidden(TemporaryFile& file) {
    for (int attempt = 0; attempt < HiddenNameAttempts; ++attempt) {
        std::string name;
        Descriptor descriptor;
        const bool created = MakeUnderHiddenName(name, [&](const std::string& candidate) {
            descriptor = Descriptor(
                openat(file.directory, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            return descriptor.IsOpen();
        });
        if (!created) return FailedAt(WaveWriteStep::Create);
        if (flock(descriptor.Get(), LOCK_EX) == 0 && StillNamed(file.directory, name, descriptor.Get())) {
            file.descriptor = std::move(descriptor);
            file.hiddenName = name;
            return {};
        }
    }
    errno = EEXIST;
    return FailedAt(WaveWriteStep::Create);
}

// Creates the file without a name where the file system allows it (mode 0666,
// so that the umask applies as to a plain create), else under a hidden one.
WaveWriteResult CreateTemporary(TemporaryFile& file) {
    Descriptor unnamed(openat(file.directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!unnamed.IsOpen()) {
        // Kernels that predate O_TMPFILE take it for O_DIRECTORY and give EISDIR.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return CreateHidden(file);
        return FailedAt(WaveWriteStep::Create);
    }
    // Locked too, for the moment it may spend under a hidden name.
    if (flock(unnamed.Get(), LOCK_EX) != 0) return FailedAt(WaveWriteStep::Create);
    file.descriptor = std::move(unnamed);
    return {};
}

// Gives the unnamed file a name; false with errno set when that fails, EEXIST
// when the name is taken.
bool LinkUnnamed(const TemporaryFile& file, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.descriptor.Get());
    if (linkat(AT_FDCWD, self.c_str(), file.directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc mounted the descriptor itself is linked, which needs privilege.
    if (errno != ENOENT) return false;
    return linkat(file.descriptor.Get(), "", file.directory, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Puts the finished file under its name. A name still free is linked
// directly; a taken one (a planted link included) is replaced by a rename,
// never written through.
WaveWriteResult MoveIntoPlace(TemporaryFile& file, const std::string& name) {
    if (file.hiddenName.empty()) {
        if (LinkUnnamed(file, name)) return {};
        if (errno != EEXIST ||
            !MakeUnderHiddenName(file.hiddenName, [&](const std::string& hidden) { return LinkUnnamed(file, hidden); }))
            return FailedAt(WaveWriteStep::Place);
    }
    if (renameat(file.directory, file.hiddenName.c_str(), file.directory, name.c_str()) != 0)
        return FailedAt(WaveWriteStep::Place);
    file.hiddenName.clear();
    return {};
}

// Writes all of bytes, resuming after short writes and interruptions.
WaveWriteResult WriteAll(int descriptor, const std::vector<uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        errno = 0;
        const ssize_t result = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return FailedAt(WaveWriteStep::Write);
        written += static_cast<std::size_t>(result);
    }
    return {};
}

// Opens the directory fileName is in; gives its last component in name.
WaveWriteResult OpenTargetDirectory(const std::string& fileName, Descriptor& directory, std::string& name) {
    const std::size_t slash = fileName.rfind('/');
    const std::string path = slash == std::string::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
    name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    if (name.empty()) {
        errno = EISDIR;
        return FailedAt(WaveWriteStep::Refuse);
    }
    directory = Descriptor(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return directory.IsOpen() ? WaveWriteResult{} : FailedAt(WaveWriteStep::Create);
}

// Creates the file, renders into a zero-filled buffer of sampleCount bytes,
// writes header and samples, syncs and puts the file in place; after any
// failure the name is as it was and nothing of the file is left.
WaveWriteResult WriteValidatedWave(Instrument instrument, const std::string& fileName, int32_t sampleCount) {
    Descriptor directory;
    std::string name;
    if (WaveWriteResult opened = OpenTargetDirectory(fileName, directory, name); !opened.Succeeded()) return opened;
    RemoveLeftovers(directory.Get());

    TemporaryFile file;
    file.directory = directory.Get();
    if (WaveWriteResult created = CreateTemporary(file); !created.Succeeded()) return created;

    std::vector<uint8_t> samples;
    try {
        samples.assign(static_cast<std::size_t>(sampleCount), 0);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return FailedAt(WaveWriteStep::Render);
    }
    RenderInstrument(instrument, samples.data(), sampleCount);

    for (const std::vector<uint8_t>& part : {WaveHeader(static_cast<uint32_t>(sampleCount)), samples}) {
        if (WaveWriteResult written = WriteAll(file.descriptor.Get(), part); !written.Succeeded()) return written;
    }
    // The contents first, so that the name can never stand for a file not yet on the disk.
    if (fsync(file.descriptor.Get()) != 0) return FailedAt(WaveWriteStep::Sync);
    if (WaveWriteResult placed = MoveIntoPlace(file, name); !placed.Succeeded()) return placed;
    // Then the name. Should this fail, a crash can only lose the whole file,
    // which the next run makes again, so the file stays in place. Closing
    // later can't report anything fsync has not.
    fsync(directory.Get());
    return {};
}

}  // namespace

int32_t WaveSampleCount(int16_t duration) {
    return (static_cast<int32_t>(duration) * SampleRate / 1000 + 1) / 2 * 2;
}

WaveWriteResult WriteWaveFile(Instrument instrument, const char* fileName) {
    const int32_t sampleCount = WaveSampleCount(instrument.duration);
    if (fileName == nullptr || *fileName == '\0' || instrument.partialCount < 0 ||
        instrument.partialCount > PhaseTableSize || (instrument.partialCount > 0 && instrument.partials == nullptr) ||
        sampleCount <= 0 || sampleCount > LargestSampleCount) {
        errno = EINVAL;
        return FailedAt(WaveWriteStep::Refuse);
    }
    try {
        return WriteValidatedWave(instrument, fileName, sampleCount);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return FailedAt(WaveWriteStep::Render);
    }
}

int WriteInstrumentWave(Instrument instrument, const char* fileName) {
    return WriteWaveFile(instrument, fileName).Succeeded() ? 1 : 0;
}
