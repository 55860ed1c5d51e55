// The sounds of the whole process, one at a time, each in a stream of its own
// on a PulseAudio server or on SDL's audio subsystem. The subsystem is
// started on first use and kept until exit, so a sound only opens a device of
// its own format.
#pragma once

#include "platform/sound/decoded_sound.h"

#include <memory>
#include <thread>

namespace platform {

class Playback;

// Used from one thread at a time.
class AudioSession {
public:
    // The process's session, shut down at exit.
    static AudioSession& Instance();
    // Waits for any sound still playing, then shuts the subsystem down.
    ~AudioSession();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    // Plays the sound once the previous one has ended: on a PulseAudio
    // server when SDL's driver for it is wanted and a server answers, else on
    // SDL's default device.
    // With waitForEnd, returns after its last frame has been played; without,
    // once it has started. False when no device could be opened or it stalled.
    [[nodiscard]] bool Play(std::unique_ptr<SoundSource> sound, bool waitForEnd);

    // Starts SDL's subsystem unless it is up; false when no driver starts.
    // Play starts it too; starting it ahead spares the first sound the wait.
    bool Start();

private:
    AudioSession() = default;
    // Waits for the sound started without waiting and for the last device to close.
    void FinishPrevious();
    bool started_ = false;
    std::unique_ptr<Playback> playing_;  // started without waiting for its end
    std::thread closing_;                // closes the device of the last sound played to its end
};

}  // namespace platform
