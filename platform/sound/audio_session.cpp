// The subsystem stays up after a device fails to open: shutting it down waits
// for the ALSA driver's device-watching thread, up to 100 ms, while another
// open on the driver already up fails within a few. Only a failed start is
// tried again on the next sound.
// A device that has played its sound is closed on a thread of its own: SDL's
// close lets the audio thread drain for two buffers' time, which the caller
// need not wait for. That thread is joined before the next device opens.
#include "platform/sound/audio_session.h"

#include "platform/sound/device_playback.h"
#include "platform/sound/pulse_playback.h"
#include "platform/sound/quiet_backends.h"

#include <SDL.h>

#include <system_error>
#include <utility>

namespace platform {

AudioSession& AudioSession::Instance() {
    static AudioSession session;
    return session;
}

AudioSession::~AudioSession() {
    FinishPrevious();
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioSession::Play(std::unique_ptr<SoundSource> sound, bool waitForEnd) {
    FinishPrevious();
    std::unique_ptr<Playback> playback;
    if (PulseAudioWanted()) playback = PlayOnPulseServer(sound);
    if (!playback) {
        if (!Start()) return false;
        auto device = std::make_unique<DevicePlayback>(std::move(sound));
        if (!device->Started()) return false;
        playback = std::move(device);
    }
    if (!waitForEnd) {
        playing_ = std::move(playback);
        return true;
    }
    const bool played = playback->WaitForEnd();
    try {
        closing_ = std::thread([finished = std::move(playback)]() mutable { finished.reset(); });
    } catch (const std::system_error&) {
        // No thread to be had: the device closed here, with the closure that held it.
    }
    return played;
}

void AudioSession::FinishPrevious() {
    if (playing_) {
        // A sound that stalled is cut off here all the same.
        static_cast<void>(playing_->WaitForEnd());
        playing_.reset();
    }
    if (closing_.joinable()) closing_.join();
}

bool AudioSession::Start() {
    if (started_) return true;
    SilenceAudioBackends();
    // Audio brings up SDL's event subsystem, which would otherwise take over SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return started_;
}

}  // namespace platform
