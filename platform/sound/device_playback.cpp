// The end of playback is counted in device buffers: SDL asks for the next
// buffer once the previous one has gone to the device or sound server, which
// still has to play it, so an empty queue is not yet the end.
#include "platform/sound/device_playback.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// Buffers SDL must ask for after the one that carried the last frame before
// that frame counts as played: one to have handed it on, one for the server
// to have played it.
constexpr int BuffersToDrain = 2;

SDL_AudioFormat DeviceFormat(SampleFormat format) {
    switch (format) {
    case SampleFormat::Unsigned8:
        return AUDIO_U8;
    case SampleFormat::Signed8:
        return AUDIO_S8;
    case SampleFormat::Signed16:
        return AUDIO_S16SYS;
    case SampleFormat::Signed32:
        return AUDIO_S32SYS;
    case SampleFormat::Float32:
        return AUDIO_F32SYS;
    }
    return AUDIO_U8;
}

}  // namespace

SDL_AudioSpec DeviceRequest(int sampleRate, SampleFormat format, int channels) {
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = DeviceFormat(format);
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = DeviceBufferFrames;
    return wanted;
}

DevicePlayback::DevicePlayback(std::unique_ptr<SoundSource> sound) : sound_(std::move(sound)) {
    const SoundFormat format = sound_->Format();
    SDL_AudioSpec wanted = DeviceRequest(format.sampleRate, format.format, format.channels);
    wanted.callback = Feed;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: where the device differs, SDL converts behind the callback.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) return;
    silence_ = obtained.silence;
    SDL_PauseAudioDevice(device_, 0);
}

DevicePlayback::~DevicePlayback() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

bool DevicePlayback::WaitForEnd(SoundClock::time_point cutOffAt) {
    if (device_ == 0) return false;
    const auto deadline = std::min(cutOffAt, started_ + TimeToStall(*sound_));
    std::unique_lock lock(mutex_);
    return drained_.wait_until(lock, deadline, [this] { return buffersAfterEnd_ >= BuffersToDrain; });
}

void DevicePlayback::Feed(void* playback, Uint8* stream, int length) {
    auto& self = *static_cast<DevicePlayback*>(playback);
    const bool allHandedOver = self.ended_;
    const std::size_t size = static_cast<std::size_t>(length);
    const std::size_t count = allHandedOver ? 0 : self.sound_->Read(stream, size);
    std::memset(stream + count, self.silence_, size - count);
    if (count < size) self.ended_ = true;
    if (!allHandedOver) return;
    {
        const std::lock_guard lock(self.mutex_);
        ++self.buffersAfterEnd_;
    }
    self.drained_.notify_one();
}

}  // namespace platform
