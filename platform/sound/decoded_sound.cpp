// Decoding with libsndfile: the file's subformat picks the sample format, and
// frames are read in blocks until the decoder gives no more.
#include "platform/sound/decoded_sound.h"

#include <sndfile.h>

#include <cstring>
#include <memory>
#include <new>

namespace platform {
namespace {

// More channels than a sound device takes.
constexpr int MaxChannels = 8;
// Frames decoded per read call.
constexpr sf_count_t BlockFrames = 4096;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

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

// Reads blocks of Sample with read(file, buffer, frames) and stores each as
// convert(sample); false when the decoder reports an error.
template <typename Sample, typename Read, typename Convert>
bool ReadAllFrames(SNDFILE* file, int channels, Read read, Convert convert, std::vector<std::uint8_t>& bytes) {
    using Stored = decltype(convert(Sample{}));
    std::vector<Sample> block(static_cast<std::size_t>(BlockFrames * channels));
    for (;;) {
        const sf_count_t frames = read(file, block.data(), BlockFrames);
        if (frames <= 0) break;
        const std::size_t count = static_cast<std::size_t>(frames * channels);
        const std::size_t offset = bytes.size();
        bytes.resize(offset + count * sizeof(Stored));
        for (std::size_t i = 0; i < count; ++i) {
            const Stored value = convert(block[i]);
            std::memcpy(bytes.data() + offset + i * sizeof(Stored), &value, sizeof(Stored));
        }
    }
    return sf_error(file) == SF_ERR_NO_ERROR;
}

bool Decode(SNDFILE* file, int channels, SampleFormat format, std::vector<std::uint8_t>& bytes) {
    // libsndfile widens 8-bit samples to 16 bits by shifting left by 8, so the
    // high byte is the sample exactly.
    switch (format) {
    case SampleFormat::Unsigned8:
        return ReadAllFrames<short>(
            file, channels, sf_readf_short, [](short s) { return static_cast<std::uint8_t>((s >> 8) + 128); }, bytes);
    case SampleFormat::Signed8:
        return ReadAllFrames<short>(
            file, channels, sf_readf_short, [](short s) { return static_cast<std::int8_t>(s >> 8); }, bytes);
    case SampleFormat::Signed16:
        return ReadAllFrames<short>(
            file, channels, sf_readf_short, [](short s) { return s; }, bytes);
    case SampleFormat::Signed32:
        return ReadAllFrames<int>(
            file, channels, sf_readf_int, [](int s) { return s; }, bytes);
    case SampleFormat::Float32:
        return ReadAllFrames<float>(
            file, channels, sf_readf_float, [](float s) { return s; }, bytes);
    }
    return false;
}

}  // namespace

int BytesPerSample(SampleFormat format) {
    switch (format) {
    case SampleFormat::Unsigned8:
    case SampleFormat::Signed8:
        return 1;
    case SampleFormat::Signed16:
        return 2;
    case SampleFormat::Signed32:
    case SampleFormat::Float32:
        return 4;
    }
    return 1;
}

std::optional<DecodedSound> DecodeSoundFile(const std::filesystem::path& file) {
    SF_INFO info{};
    const SndfileHandle handle(sf_open(file.c_str(), SFM_READ, &info));
    if (!handle || info.channels < 1 || info.channels > MaxChannels || info.samplerate < 1) return std::nullopt;
    DecodedSound sound;
    sound.sampleRate = info.samplerate;
    sound.channels = info.channels;
    sound.format = FormatForSubtype(info.format & SF_FORMAT_SUBMASK);
    try {
        if (!Decode(handle.get(), info.channels, sound.format, sound.bytes)) return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // too large to hold: as good as undecodable
    }
    return sound;
}

}  // namespace platform
