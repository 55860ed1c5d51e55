// What a sound device played, as SDL's disk audio driver records it, compared
// with the samples that were meant to be heard.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace deviceoutput {

// What the device receives: its byte of silence and the bytes of one frame.
struct Layout {
    std::uint8_t silence;
    std::size_t frameBytes;
};
constexpr Layout U8Mono{0x80, 1};
constexpr Layout S16Mono{0x00, 2};
constexpr Layout S16Stereo{0x00, 4};

// Frames in one device buffer of the player.
constexpr std::size_t BufferFrames = 512;

// The device's output is the sound from its first byte, then only silence.
// SDL opens a device paused, and its audio thread plays whole buffers of
// silence until the unpause reaches it, one now and then on a busy machine:
// the sound may start that many buffers late, never between two.
inline ::testing::AssertionResult PlayedExactly(const std::vector<std::uint8_t>& captured,
                                                const std::vector<std::uint8_t>& expected, Layout layout) {
    const auto isSilence = [silence = layout.silence](std::uint8_t b) { return b == silence; };
    const auto buffer = static_cast<std::ptrdiff_t>(BufferFrames * layout.frameBytes);
    const auto lateBy = (std::find_if_not(captured.begin(), captured.end(), isSilence) - captured.begin()) -
                        (std::find_if_not(expected.begin(), expected.end(), isSilence) - expected.begin());
    const auto start = captured.begin() + std::max<std::ptrdiff_t>(lateBy, 0) / buffer * buffer;
    if (captured.end() - start < static_cast<std::ptrdiff_t>(expected.size())) {
        return ::testing::AssertionFailure() << "captured " << captured.size() << " bytes of " << expected.size();
    }
    const auto difference = std::mismatch(expected.begin(), expected.end(), start);
    if (difference.first != expected.end()) {
        const auto sound = std::find_if_not(captured.begin(), captured.end(), isSilence);
        return ::testing::AssertionFailure()
               << "first difference at byte " << (difference.first - expected.begin()) << " of " << expected.size()
               << "; " << captured.size() << " bytes captured, the first that is not silence at "
               << (sound - captured.begin());
    }
    const auto noise = std::find_if_not(difference.second, captured.end(), isSilence);
    if (noise != captured.end()) {
        return ::testing::AssertionFailure()
               << "byte " << (noise - captured.begin()) << " after the sound is " << int(*noise) << ", not silence";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace deviceoutput
