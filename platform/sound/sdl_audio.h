// SDL's audio subsystem for the run, started when a sound first needs it and
// kept up, so a sound only opens a device of its own format; each device is
// closed on a thread of its own, which nothing waits on for long.
#pragma once

#include "platform/sound/decoded_sound.h"
#include "platform/sound/playback.h"

#include <memory>
#include <vector>

namespace platform {

// Used from one thread at a time.
class SdlAudio {
public:
    SdlAudio() = default;
    // Shuts the subsystem down, unless a device is still closing: that one is
    // left to its thread, and the subsystem up with it, as SDL's close can
    // block for as long as its driver sleeps (a paced disk file sleeps a
    // buffer's time). Waits for it until the time given to SetLastWait.
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts the subsystem unless it is up; false when no driver starts.
    bool Start();
    // Opens a device for the sound and starts it; nothing when no device
    // opens (the sound is then gone).
    [[nodiscard]] std::unique_ptr<Playback> Play(std::unique_ptr<SoundSource> sound);
    // Closes a device that has played on a thread of its own.
    void CloseInBackground(std::unique_ptr<Playback> playback);
    // How long the destructor waits for a device to close.
    void SetLastWait(SoundClock::time_point until) { lastWait_ = until; }

private:
    struct Closing;
    // Waits for the devices handed to closing threads to close, until
    // deadline; whether they all did.
    bool AllClosed(SoundClock::time_point deadline);

    bool started_ = false;
    std::vector<std::shared_ptr<Closing>> closing_;  // devices handed to closing threads, not seen closed yet
    SoundClock::time_point lastWait_{};              // no wait at all unless set
};

}  // namespace platform
