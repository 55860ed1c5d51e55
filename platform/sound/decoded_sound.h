// Sounds as a device takes them: interleaved samples in one of five formats,
// at a rate in hertz, handed over in turn by a source, from memory or decoded
// from a file while it plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// How one sample is stored; multi-byte formats are in the machine's byte order.
enum class SampleFormat { Unsigned8, Signed8, Signed16, Signed32, Float32 };

// Bytes one sample of that format takes.
[[nodiscard]] int BytesPerSample(SampleFormat format);

// The layout of a sound's samples.
struct SoundFormat {
    int sampleRate = 0;  // frames per second
    int channels = 0;    // samples per frame, interleaved
    SampleFormat format = SampleFormat::Unsigned8;

    std::size_t FrameBytes() const { return static_cast<std::size_t>(channels * BytesPerSample(format)); }
};

// Decoded samples held whole.
struct DecodedSound {
    int sampleRate = 0;  // frames per second
    int channels = 0;    // samples per frame, interleaved
    SampleFormat format = SampleFormat::Unsigned8;
    std::vector<std::uint8_t> bytes;  // every frame, in order
};

// The frames of one sound, in order, as a device asks for them.
class SoundSource {
public:
    virtual ~SoundSource() = default;

    [[nodiscard]] virtual SoundFormat Format() const = 0;
    // Frames in the whole sound, as far as known before it plays.
    [[nodiscard]] virtual std::uint64_t FrameCount() const = 0;
    // Copies the next whole frames into out, at most capacity bytes, and
    // gives the bytes copied: fewer than capacity only at the end of the sound
    // or where it can't go on (a read that fails or gives nothing).
    [[nodiscard]] virtual std::size_t Read(std::uint8_t* out, std::size_t capacity) = 0;
};

// A source of the sound held in memory.
[[nodiscard]] std::unique_ptr<SoundSource> InMemory(DecodedSound sound);

}  // namespace platform
