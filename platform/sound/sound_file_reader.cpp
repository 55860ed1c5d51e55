// Decoding with libsndfile: the file's subformat picks the sample format, and
// each Read decodes blocks of frames into the caller's buffer. The file is
// opened without blocking and checked on the open descriptor, so what is
// decoded is the regular file that was checked.
#include "platform/sound/sound_file_reader.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace platform {
namespace {

// More channels than a sound device takes.
constexpr int MaxChannels = 8;
// Frames decoded per libsndfile call at most.
constexpr sf_count_t BlockFrames = 4096;

SampleFormat FormatForSubtype(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_U8:
        return SampleFormat::Unsigned8;
    case SF_FORMAT_PCM_S8:
        return SampleFormat::Signed8;
    case SF_FORMAT_PCM_16:
        return SampleFormat::Signed16;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
        return SampleFormat::Signed32;
    default:
        return SampleFormat::Float32;
    }
}

class SoundFileReader : public SoundSource {
public:
    // Takes the descriptor, which it closes.
    SoundFileReader(int descriptor, SNDFILE* file, const SF_INFO& info)
        : descriptor_(descriptor),
          file_(file),
          format_{info.samplerate, info.channels, FormatForSubtype(info.format & SF_FORMAT_SUBMASK)},
          frames_(static_cast<std::uint64_t>(info.frames)) {
        // Only the 8-bit formats are converted on the way.
        if (BytesPerSample(format_.format) == 1) block_.resize(static_cast<std::size_t>(BlockFrames * info.channels));
    }
    ~SoundFileReader() override {
        sf_close(file_);
        close(descriptor_);
    }
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    SoundFormat Format() const override { return format_; }
    std::uint64_t FrameCount() const override { return frames_; }

    std::size_t Read(std::uint8_t* out, std::size_t capacity) override {
        switch (format_.format) {
        case SampleFormat::Unsigned8:
            return ReadWidened(out, capacity, [](short s) { return static_cast<std::uint8_t>((s >> 8) + 128); });
        case SampleFormat::Signed8:
            return ReadWidened(out, capacity, [](short s) { return static_cast<std::uint8_t>(s >> 8); });
        case SampleFormat::Signed16:
            return ReadAsDecoded<short>(out, capacity, sf_readf_short);
        case SampleFormat::Signed32:
            return ReadAsDecoded<int>(out, capacity, sf_readf_int);
        case SampleFormat::Float32:
            return ReadAsDecoded<float>(out, capacity, sf_readf_float);
        }
        return 0;
    }

private:
    // Decodes as many whole frames as fit straight into out, the device's
    // buffer, which is aligned for any sample type.
    template <typename Sample, typename ReadFrames>
    std::size_t ReadAsDecoded(std::uint8_t* out, std::size_t capacity, ReadFrames read) {
        const std::size_t frameBytes = format_.FrameBytes();
        const sf_count_t frames =
            read(file_, reinterpret_cast<Sample*>(out), static_cast<sf_count_t>(capacity / frameBytes));
        return frames > 0 ? static_cast<std::size_t>(frames) * frameBytes : 0;
    }

    // 8-bit samples, which libsndfile widens to 16 bits by shifting left by 8,
    // so the high byte is the sample exactly: decoded a block at a time and
    // narrowed into out.
    template <typename Narrow>
    std::size_t ReadWidened(std::uint8_t* out, std::size_t capacity, Narrow narrow) {
        const auto channels = static_cast<std::size_t>(format_.channels);  // one byte a sample
        std::size_t filled = 0;
        while (capacity - filled >= channels) {
            const auto room = static_cast<sf_count_t>((capacity - filled) / channels);
            const sf_count_t frames = sf_readf_short(file_, block_.data(), std::min(BlockFrames, room));
            if (frames <= 0) break;
            const auto count = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(frames) * channels);
            std::transform(block_.begin(), block_.begin() + count, out + filled, narrow);
            filled += static_cast<std::size_t>(count);
        }
        return filled;
    }

    int descriptor_;
    SNDFILE* file_;
    SoundFormat format_;
    std::uint64_t frames_;
    std::vector<short> block_;  // one block of widened 8-bit samples
};

}  // namespace

std::unique_ptr<SoundSource> OpenSoundFile(const std::filesystem::path& file) {
    // O_NONBLOCK keeps a FIFO without a writer from holding up the open.
    const int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    SF_INFO info{};
    SNDFILE* sound = nullptr;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        sound = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
    if (sound && info.channels >= 1 && info.channels <= MaxChannels && info.samplerate >= 1) {
        try {
            return std::make_unique<SoundFileReader>(descriptor, sound, info);
        } catch (const std::bad_alloc&) {
            // No memory for one block: as good as undecodable.
        }
    }
    if (sound) sf_close(sound);
    close(descriptor);
    return nullptr;
}

}  // namespace platform
