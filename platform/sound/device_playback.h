// One decoded sound playing on the default SDL audio device, opened in the
// sound's own rate, channel count and sample format so the device receives
// the samples unchanged; knows when the device has played the last frame.
#pragma once

#include "platform/sound/decoded_sound.h"
#include "platform/sound/playback.h"

#include <SDL.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

// Frames per device buffer: 23 ms at 22,050 Hz. SDL keeps about one buffer
// queued in a PulseAudio server, and 256 frames there ran dry now and then
// on a busy machine.
inline constexpr Uint16 DeviceBufferFrames = 512;

// What the player asks of the device for a sound: its own rate, format and
// channel count, so the device receives the samples unchanged, in buffers of
// DeviceBufferFrames. The callback is the caller's to add.
SDL_AudioSpec DeviceRequest(int sampleRate, SampleFormat format, int channels);

// Needs SDL's audio subsystem initialised for its whole life.
class DevicePlayback final : public Playback {
public:
    // Opens the device and starts playing; Started() tells whether it could.
    explicit DevicePlayback(std::unique_ptr<SoundSource> sound);
    // Closes the device, cutting off whatever it has not played yet.
    ~DevicePlayback() override;
    DevicePlayback(const DevicePlayback&) = delete;
    DevicePlayback& operator=(const DevicePlayback&) = delete;

    // True when a device was opened.
    bool Started() const { return device_ != 0; }
    // Blocks until the device has played the last frame; false when it stops
    // or stalls first, or was never opened.
    [[nodiscard]] bool WaitForEnd(SoundClock::time_point cutOffAt) override;

private:
    // SDL's audio callback: reads the next frames from the source, pads with
    // silence, counts the buffers asked for after the last frame was handed over.
    static void Feed(void* playback, Uint8* stream, int length);

    std::unique_ptr<SoundSource> sound_;  // read on the audio thread only, once playing
    bool ended_ = false;                  // the source gave its last frame; audio thread only
    Uint8 silence_ = 0;                   // the byte of silence in the device's format
    SDL_AudioDeviceID device_ = 0;
    SoundClock::time_point started_ = SoundClock::now();
    std::mutex mutex_;
    std::condition_variable drained_;
    int buffersAfterEnd_ = 0;  // guarded by mutex_
};

}  // namespace platform
