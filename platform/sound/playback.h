// A sound playing on some output, from its start to its last frame heard.
#pragma once

#include "platform/sound/decoded_sound.h"

#include <chrono>

namespace platform {

using SoundClock = std::chrono::steady_clock;

class Playback {
public:
    virtual ~Playback() = default;
    // Blocks until the last frame has been played; false when the output
    // stops or stalls first, or the sound is still playing at cutOffAt.
    [[nodiscard]] virtual bool WaitForEnd(SoundClock::time_point cutOffAt = SoundClock::time_point::max()) = 0;
};

// How long the sound plays, rounded up to the millisecond.
[[nodiscard]] std::chrono::milliseconds PlayingTime(const SoundSource& sound);

// How long after it started a sound counts as stalled: twice its length and
// two seconds more.
[[nodiscard]] std::chrono::milliseconds TimeToStall(const SoundSource& sound);

}  // namespace platform
