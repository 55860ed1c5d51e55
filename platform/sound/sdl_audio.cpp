// The subsystem stays up after a device fails to open: shutting it down waits
// for the ALSA driver's device-watching thread, up to 100 ms, while another
// open on the driver already up fails within a few. Only a failed start is
// tried again on the next sound.
// SDL's close lets the audio thread drain for two buffers' time, and joins
// it: a thread of its own does it, owning the device and everything its
// callback reads, so that nothing is freed under an audio thread still
// running. The thread is detached; at exit one still blocked in SDL is ended
// with the process, never joined.
#include "platform/sound/sdl_audio.h"

#include "platform/sound/device_playback.h"
#include "platform/sound/pulse_connection.h"
#include "platform/sound/quiet_backends.h"

#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace platform {

struct SdlAudio::Closing {
    std::mutex mutex;
    std::condition_variable done;
    bool closed = false;  // guarded by mutex
};

SdlAudio::~SdlAudio() {
    if (AllClosed(lastWait_) && started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Start() {
    if (started_) return true;
    SilenceAudioBackends();
    // Audio brings up SDL's event subsystem, which would otherwise take over SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return started_;
}

std::unique_ptr<Playback> SdlAudio::Play(std::unique_ptr<SoundSource> sound) {
    if (!Start()) return nullptr;
    // Two devices at once would play over each other; one that never closes holds up no more than a stall.
    AllClosed(SoundClock::now() + NoAnswerLimit);
    auto device = std::make_unique<DevicePlayback>(std::move(sound));
    if (!device->Started()) return nullptr;
    return device;
}

void SdlAudio::CloseInBackground(std::unique_ptr<Playback> playback) {
    auto closing = std::make_shared<Closing>();
    try {
        std::thread([closing, finished = std::move(playback)]() mutable {
            finished.reset();
            const std::lock_guard lock(closing->mutex);
            closing->closed = true;
            closing->done.notify_all();
        }).detach();
        closing_.push_back(std::move(closing));
    } catch (const std::system_error&) {
        // No thread to be had: the device closed here, with the closure that held it.
    }
}

bool SdlAudio::AllClosed(SoundClock::time_point deadline) {
    while (!closing_.empty()) {
        Closing& last = *closing_.back();
        std::unique_lock lock(last.mutex);
        if (!last.done.wait_until(lock, deadline, [&last] { return last.closed; })) return false;
        lock.unlock();
        closing_.pop_back();
    }
    return true;
}

}  // namespace platform
