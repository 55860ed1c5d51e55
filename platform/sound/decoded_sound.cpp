// Sounds held in memory, handed over from a position that moves on.
#include "platform/sound/decoded_sound.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// InMemory moves the samples into a source whose Read never rewinds, so each source plays once;
// frame sizes come from BytesPerSample through FrameBytes.
class MemorySound : public SoundSource {
public:
    explicit MemorySound(DecodedSound sound) : sound_(std::move(sound)) {}

    SoundFormat Format() const override { return {sound_.sampleRate, sound_.channels, sound_.format}; }
    // Needs at least one channel, as a frame of zero bytes would divide by zero.
    std::uint64_t FrameCount() const override { return sound_.bytes.size() / Format().FrameBytes(); }
    std::size_t Read(std::uint8_t* out, std::size_t capacity) override {
        const std::size_t frameBytes = Format().FrameBytes();
        // Rounds capacity down to whole frames: 1023 bytes with 4-byte frames allow 1020. At the
        // end nothing remains, so count is 0.
        const std::size_t count = std::min(capacity / frameBytes * frameBytes, sound_.bytes.size() - position_);
        // An empty vector's data() may be null, which memcpy must not get even for zero bytes.
        if (count > 0) std::memcpy(out, sound_.bytes.data() + position_, count);
        position_ += count;
        return count;
    }

private:
    DecodedSound sound_;
    std::size_t position_ = 0;  // bytes handed over
};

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
    // Reached only by a value outside the enumerators.
    return 1;
}

std::unique_ptr<SoundSource> InMemory(DecodedSound sound) {
    return std::make_unique<MemorySound>(std::move(sound));
}

}  // namespace platform
