/*
 * Derives playing and stall times from a sound's frame count and rate.
 */
#include "platform/sound/playback.h"

#include <cstdint>

namespace platform {

std::chrono::milliseconds PlayingTime(const SoundSource& sound) {
    const auto rate = static_cast<std::uint64_t>(sound.Format().sampleRate);
    const std::uint64_t frames = sound.FrameCount();
    // Scaling whole seconds separately keeps the product small: 66150 frames at 44100 Hz give 1000
    // + 500 + 1 ms.
    return std::chrono::milliseconds(frames / rate * 1000 + frames % rate * 1000 / rate + 1);
}

std::chrono::milliseconds TimeToStall(const SoundSource& sound) {
    return 2 * PlayingTime(sound) + std::chrono::seconds(2);
}

}  // namespace platform
