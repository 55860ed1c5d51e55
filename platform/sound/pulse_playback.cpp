// A server's sink mixes ahead of what it plays, up to two seconds when no
// stream asks for less. A stream that asks for a short latency lowers how far
// the sink may rewind that mix before its first samples arrive, so they are
// queued behind what was already mixed and heard up to two seconds late. This
// stream asks for more latency than a sink mixes ahead: its first samples
// make the sink rewind the whole mix and they play at once.
// The sound counts as heard when the server's clock for the stream has passed
// its last sample, as the server itself reports it: a clock carried on here
// between reports runs ahead of a server kept waiting on a busy machine, and
// the end of the sound would be cut off. That clock stands still while the
// stream has nothing to play, possibly short of the end, so the sound is
// followed by silence for as long as the server asks for more, until the
// clock has passed it.
#include "platform/sound/pulse_playback.h"

#include <pulse/pulseaudio.h>

#include <errno.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/separated_list.h"

namespace platform {
namespace {

// More than the two seconds a sink mixes ahead at most; the server settles
// for what its sink can do. The silence after the sound is written this far
// ahead.
constexpr pa_usec_t RequestedLatency = 3 * PA_USEC_PER_SEC;
// The most written to the server at once, so a large request takes no large buffer.
constexpr std::size_t WriteBlockBytes = 64 * 1024;

std::optional<pa_sample_format_t> ServerFormat(SampleFormat format) {
    switch (format) {
    case SampleFormat::Unsigned8:
    case SampleFormat::Signed8:  // the server takes unsigned bytes; the sign bit is flipped on the way
        return PA_SAMPLE_U8;
    case SampleFormat::Signed16:
        return PA_SAMPLE_S16NE;
    case SampleFormat::Signed32:
        return PA_SAMPLE_S32NE;
    case SampleFormat::Float32:
        return PA_SAMPLE_FLOAT32NE;
    }
    return std::nullopt;
}

class PulsePlayback final : public Playback {
public:
    PulsePlayback() = default;
    ~PulsePlayback() override;
    PulsePlayback(const PulsePlayback&) = delete;
    PulsePlayback& operator=(const PulsePlayback&) = delete;

    // Connects to the default server, giving up on the sound after that
    // long from now; false when there is no server, or it did not answer in time.
    bool Connect(std::chrono::milliseconds timeToStall);
    // Opens a stream for the sound and starts it; takes the sound once the
    // server has accepted the stream, and leaves it with the caller otherwise.
    bool Start(std::unique_ptr<SoundSource>& sound);
    bool WaitForEnd() override;

private:
    enum class Progress { Playing, Heard, Failed };

    // The callbacks run on the main loop's thread, with its lock held.
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void OnTimingUpdated(pa_stream* stream, int success, void* self);
    static void OnCheckTime(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);
    static void OnStall(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);

    void Write(std::size_t bytes);
    // Reads the next samples of the sound into block_ and pads it with silence once it has ended.
    void Fill();
    void AskForTiming();
    void Finish(Progress progress);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* check_ = nullptr;  // the next look at the server's clock
    pa_time_event* stall_ = nullptr;  // when the sound is given up
    // Everything below is guarded by the main loop's lock.
    std::unique_ptr<SoundSource> sound_;
    pa_sample_spec spec_{};
    bool flipSign_ = false;  // signed bytes sent as unsigned ones
    std::vector<std::uint8_t> block_;
    std::uint64_t soundBytes_ = 0;  // of the sound gone to the server so far
    bool triggered_ = false;        // playing without waiting for the server's buffer to fill
    bool allWritten_ = false;       // the last frame has gone to the server
    Progress progress_ = Progress::Playing;
};

PulsePlayback::~PulsePlayback() {
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    const pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    if (check_) api->time_free(check_);
    if (stall_) api->time_free(stall_);
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

bool PulsePlayback::Connect(std::chrono::milliseconds timeToStall) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), program_invocation_short_name);
    if (!context_) return false;
    pa_context_set_state_callback(context_, OnContextState, this);
    // Also bounds the waits for a server that accepts but never answers.
    const auto stall = std::chrono::duration_cast<std::chrono::microseconds>(timeToStall);
    stall_ = pa_context_rttime_new(context_, pa_rtclock_now() + static_cast<pa_usec_t>(stall.count()), OnStall, this);
    // Never starts a server of its own: without one, another output is tried.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    if (pa_threaded_mainloop_start(loop_) < 0) return false;
    pa_threaded_mainloop_lock(loop_);
    pa_context_state_t state = pa_context_get_state(context_);
    while (PA_CONTEXT_IS_GOOD(state) && state != PA_CONTEXT_READY && progress_ == Progress::Playing) {
        pa_threaded_mainloop_wait(loop_);
        state = pa_context_get_state(context_);
    }
    const bool ready = state == PA_CONTEXT_READY && progress_ == Progress::Playing;
    pa_threaded_mainloop_unlock(loop_);
    return ready;
}

bool PulsePlayback::Start(std::unique_ptr<SoundSource>& sound) {
    const SoundFormat format = sound->Format();
    const std::optional<pa_sample_format_t> serverFormat = ServerFormat(format.format);
    if (!serverFormat) return false;
    const pa_sample_spec spec{*serverFormat, static_cast<std::uint32_t>(format.sampleRate),
                              static_cast<std::uint8_t>(format.channels)};
    pa_channel_map channels{};
    if (!pa_sample_spec_valid(&spec) || !pa_channel_map_init_extend(&channels, spec.channels, PA_CHANNEL_MAP_WAVEEX))
        return false;

    pa_threaded_mainloop_lock(loop_);
    spec_ = spec;
    stream_ = pa_stream_new(context_, "sound", &spec, &channels);
    bool ready = false;
    if (stream_) {
        flipSign_ = format.format == SampleFormat::Signed8;
        sound_ = std::move(sound);
        pa_stream_set_state_callback(stream_, OnStreamState, this);
        pa_stream_set_write_callback(stream_, OnWritable, this);
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(RequestedLatency, &spec));
        buffer.prebuf = static_cast<std::uint32_t>(-1);
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) == 0) {
            pa_stream_state_t state = pa_stream_get_state(stream_);
            while (PA_STREAM_IS_GOOD(state) && state != PA_STREAM_READY && progress_ == Progress::Playing) {
                pa_threaded_mainloop_wait(loop_);
                state = pa_stream_get_state(stream_);
            }
            ready = state == PA_STREAM_READY;
        }
        // Refused before the first request for samples: nothing was read.
        if (!ready) sound = std::move(sound_);
    }
    pa_threaded_mainloop_unlock(loop_);
    return ready;
}

bool PulsePlayback::WaitForEnd() {
    pa_threaded_mainloop_lock(loop_);
    while (progress_ == Progress::Playing)
        pa_threaded_mainloop_wait(loop_);
    const bool heard = progress_ == Progress::Heard;
    pa_threaded_mainloop_unlock(loop_);
    return heard;
}

void PulsePlayback::OnContextState(pa_context*, void* self) {
    auto& playback = *static_cast<PulsePlayback*>(self);
    if (playback.stream_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(playback.context_)))
        playback.Finish(Progress::Failed);
    pa_threaded_mainloop_signal(playback.loop_, 0);
}

void PulsePlayback::OnStreamState(pa_stream* stream, void* self) {
    auto& playback = *static_cast<PulsePlayback*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) playback.Finish(Progress::Failed);
    pa_threaded_mainloop_signal(playback.loop_, 0);
}

void PulsePlayback::OnWritable(pa_stream*, std::size_t bytes, void* self) {
    static_cast<PulsePlayback*>(self)->Write(bytes);
}

void PulsePlayback::Write(std::size_t bytes) {
    if (progress_ != Progress::Playing) return;
    const std::size_t frameBytes = pa_frame_size(&spec_);
    const bool soundEndedBefore = allWritten_;
    for (bytes -= bytes % frameBytes; bytes > 0; bytes -= block_.size()) {
        block_.resize(std::min(bytes, WriteBlockBytes / frameBytes * frameBytes));
        Fill();
        if (pa_stream_write(stream_, block_.data(), block_.size(), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            Finish(Progress::Failed);
            return;
        }
    }
    // The server would wait for its buffer to fill, longer than a short sound.
    if (!triggered_) {
        triggered_ = true;
        if (pa_operation* trigger = pa_stream_trigger(stream_, nullptr, nullptr)) pa_operation_unref(trigger);
    }
    if (allWritten_ && !soundEndedBefore) AskForTiming();
}

void PulsePlayback::Fill() {
    const std::size_t count = allWritten_ ? 0 : sound_->Read(block_.data(), block_.size());
    if (flipSign_) {
        for (std::size_t i = 0; i < count; ++i)
            block_[i] ^= 0x80;
    }
    soundBytes_ += count;
    allWritten_ = count < block_.size();
    const bool unsignedBytes = spec_.format == PA_SAMPLE_U8;
    std::fill(block_.begin() + static_cast<std::ptrdiff_t>(count), block_.end(), unsignedBytes ? 0x80 : 0);
}

void PulsePlayback::AskForTiming() {
    pa_operation* update = pa_stream_update_timing_info(stream_, OnTimingUpdated, this);
    if (!update) {
        Finish(Progress::Failed);
        return;
    }
    pa_operation_unref(update);
}

void PulsePlayback::OnTimingUpdated(pa_stream* stream, int success, void* self) {
    auto& playback = *static_cast<PulsePlayback*>(self);
    if (playback.progress_ != Progress::Playing) return;
    pa_usec_t played = 0;
    if (!success || pa_stream_get_time(stream, &played) < 0) {
        playback.Finish(Progress::Failed);
        return;
    }
    const pa_usec_t end = pa_bytes_to_usec(playback.soundBytes_, &playback.spec_);
    if (played >= end) {
        playback.Finish(Progress::Heard);
        return;
    }
    // Looked at again when the clock should have passed the last sample.
    const pa_usec_t when = pa_rtclock_now() + (end - played);
    if (playback.check_) {
        pa_context_rttime_restart(playback.context_, playback.check_, when);
    } else {
        playback.check_ = pa_context_rttime_new(playback.context_, when, OnCheckTime, self);
    }
}

void PulsePlayback::OnCheckTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto& playback = *static_cast<PulsePlayback*>(self);
    if (playback.progress_ == Progress::Playing) playback.AskForTiming();
}

void PulsePlayback::OnStall(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    static_cast<PulsePlayback*>(self)->Finish(Progress::Failed);
}

void PulsePlayback::Finish(Progress progress) {
    if (progress_ != Progress::Playing) return;
    progress_ = progress;
    pa_threaded_mainloop_signal(loop_, 0);
}

}  // namespace

bool PulseAudioWanted() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || !*driver) return true;
    const std::vector<std::string> drivers = SplitList(driver, ',');
    return !drivers.empty() && (drivers.front() == "pulseaudio" || drivers.front() == "pulse");
}

std::unique_ptr<Playback> PlayOnPulseServer(std::unique_ptr<SoundSource>& sound) {
    auto playback = std::make_unique<PulsePlayback>();
    if (!playback->Connect(TimeToStall(*sound)) || !playback->Start(sound)) return nullptr;
    return playback;
}

}  // namespace platform
