// One decoded sound playing on the default SDL audio device, opened in the
// sound's own rate, channel count and sample format so the device receives
// the samples unchanged; knows when the device has played the last frame.
#pragma once

#include "platform/sound/decoded_sound.h"

#include <SDL.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace platform {

// Needs SDL's audio subsystem initialised for its whole life.
class DevicePlayback {
public:
    // Opens the device and starts playing; Started() tells whether it could.
    explicit DevicePlayback(DecodedSound sound);
    // Closes the device, cutting off whatever it has not played yet.
    ~DevicePlayback();
    DevicePlayback(const DevicePlayback&) = delete;
    DevicePlayback& operator=(const DevicePlayback&) = delete;

    // True when a device was opened.
    bool Started() const { return device_ != 0; }
    // Blocks until the device has played the last frame; false when it stops
    // or stalls first, or was never opened.
    bool WaitForEnd();

private:
    // SDL's audio callback: copies the next bytes, pads with silence, counts
    // the buffers asked for after the last frame was handed over.
    static void Feed(void* playback, Uint8* stream, int length);

    DecodedSound sound_;
    std::size_t position_ = 0;  // bytes handed to the device; audio thread only
    Uint8 silence_ = 0;         // the byte of silence in the device's format
    SDL_AudioDeviceID device_ = 0;
    std::mutex mutex_;
    std::condition_variable drained_;
    int buffersAfterEnd_ = 0;  // guarded by mutex_
};

}  // namespace platform
