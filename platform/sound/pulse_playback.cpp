// A server's sink mixes ahead of what it plays, up to two seconds when no
// stream asks for less. A stream that asks for a short latency lowers how far
// the sink may rewind that mix before its first samples arrive, so they are
// queued behind what was already mixed and heard up to two seconds late. This
// stream asks for more latency than a sink mixes ahead: its first samples
// make the sink rewind the whole mix and they play at once.
// The sound counts as heard when the server's clock for the stream has passed
// its last sample, as the server itself reports it: what its sink had taken
// of the stream less what the sink still held when it answered. A clock
// carried on here between reports, or libpulse's guess at how long the
// request took to reach the server, runs ahead of a server kept waiting on a
// busy machine, and the end of the sound, not yet taken by the sink, would be
// lost with the stream. That clock stands still while the
// stream has nothing to play, possibly short of the end, so the sound is
// followed by silence for as long as the server asks for more, until the
// clock has passed it.
// PipeWire's server keeps no mix ahead to rewind, and its account of a
// stream asking for seconds of latency runs ahead of what its sink has
// played: there the stream asks for a latency of a few quanta.
// Whatever the server, a press gives up once the server has made no progress
// (asked for samples, reported its clock, changed the stream's state) for
// NoAnswerLimit: a stopped server holds it up no longer than that.
#include "platform/sound/pulse_playback.h"

#include <pulse/pulseaudio.h>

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
// On PipeWire: long enough not to make the graph change its quantum (1024
// frames at 48 kHz on a desktop), which holds a new stream's first samples
// back by a whole quantum more, and short enough that the server's account of
// what was played follows the sink closely.
constexpr pa_usec_t PipeWireLatency = 100 * PA_USEC_PER_MSEC;
// PipeWire counts a quantum of the stream as played when a cycle of its graph
// takes it, before the sink has played it: a sound there counts as heard a
// desktop's quantum (1024 frames at 48 kHz) after its clock has passed it.
constexpr pa_usec_t PipeWireQuantum = 1024 * PA_USEC_PER_SEC / 48000;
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

// A stream's sample format and channel positions.
struct StreamLayout {
    pa_sample_spec spec;
    pa_channel_map channels;
};

// How a stream for sounds of that format is laid out; nothing when the
// server takes no such stream.
std::optional<StreamLayout> LayoutFor(const SoundFormat& format);

// How much of the stream the sink had played when the server answered for its timing.
pa_usec_t PlayedWhenAnswered(const pa_timing_info& timing, const pa_sample_spec& spec) {
    // Counted again by the next answer.
    if (timing.read_index_corrupt || timing.read_index < 0) return 0;
    const pa_usec_t taken = pa_bytes_to_usec(static_cast<std::uint64_t>(timing.read_index), &spec);
    return taken > timing.sink_usec ? taken - timing.sink_usec : 0;
}

class PulsePlayback final : public Playback {
public:
    explicit PulsePlayback(const PulseConnection& connection);
    ~PulsePlayback() override;
    PulsePlayback(const PulsePlayback&) = delete;
    PulsePlayback& operator=(const PulsePlayback&) = delete;

    enum class Opening { Started, Refused, NoAnswer };
    // Opens a stream for sounds of that format, corked, without waiting for
    // the server; false when it takes no such stream.
    bool OpenAhead(const SoundFormat& format);
    // True when a stream was opened ahead for sounds of that format and the server has not failed it.
    bool OpenedFor(const SoundFormat& format) const;
    // Opens a stream for the sound, unless one was opened ahead, and starts
    // it; takes the sound once the server has accepted the stream or stopped
    // answering, and leaves it with the caller when the server refuses it.
    Opening Start(std::unique_ptr<SoundSource>& sound);
    bool WaitForEnd(SoundClock::time_point cutOffAt) override;

private:
    enum class Progress { Playing, Heard, Failed };

    // The callbacks run on the main loop's thread, with its lock held.
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void OnTimingUpdated(pa_stream* stream, int success, void* self);
    static void OnCheckTime(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);
    static void OnGiveUp(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);

    // Under the loop's lock: makes the stream and connects it, without waiting.
    bool Open(const StreamLayout& layout, bool corked);
    void Write(std::size_t bytes);
    // Reads the next samples of the sound into block_ and pads it with silence once it has ended.
    void Fill();
    void AskForTiming();
    // The server has done something: it has NoAnswerLimit again before the sound is given up.
    void Progressed();
    void Finish(Progress progress);

    pa_threaded_mainloop* loop_;
    pa_context* context_;
    bool onPipeWire_;
    pa_stream* stream_ = nullptr;
    pa_time_event* check_ = nullptr;   // the next look at the server's clock
    pa_time_event* giveUp_ = nullptr;  // when the sound is given up
    // Everything below is guarded by the main loop's lock.
    std::unique_ptr<SoundSource> sound_;
    pa_sample_spec spec_{};
    bool flipSign_ = false;  // signed bytes sent as unsigned ones
    std::vector<std::uint8_t> block_;
    std::uint64_t soundBytes_ = 0;  // of the sound gone to the server so far
    bool triggered_ = false;        // playing without waiting for the server's buffer to fill
    bool allWritten_ = false;       // the last frame has gone to the server
    bool answered_ = true;          // false once the server left it NoAnswerLimit without progress
    pa_usec_t cutOffAt_ = 0;        // on the loop's clock; 0 for never
    SoundClock::time_point started_ = SoundClock::now();
    Progress progress_ = Progress::Playing;
};

PulsePlayback::PulsePlayback(const PulseConnection& connection)
    : loop_(connection.Loop()), context_(connection.Context()), onPipeWire_(connection.OnPipeWire()) {}

PulsePlayback::~PulsePlayback() {
    pa_threaded_mainloop_lock(loop_);
    const pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    if (check_) api->time_free(check_);
    if (giveUp_) api->time_free(giveUp_);
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    pa_threaded_mainloop_unlock(loop_);
}

std::optional<StreamLayout> LayoutFor(const SoundFormat& format) {
    const std::optional<pa_sample_format_t> serverFormat = ServerFormat(format.format);
    if (!serverFormat) return std::nullopt;
    StreamLayout layout{
        {*serverFormat, static_cast<std::uint32_t>(format.sampleRate), static_cast<std::uint8_t>(format.channels)}, {}};
    if (!pa_sample_spec_valid(&layout.spec) ||
        !pa_channel_map_init_extend(&layout.channels, layout.spec.channels, PA_CHANNEL_MAP_WAVEEX))
        return std::nullopt;
    return layout;
}

bool PulsePlayback::Open(const StreamLayout& layout, bool corked) {
    spec_ = layout.spec;
    stream_ = pa_stream_new(context_, "sound", &layout.spec, &layout.channels);
    if (!stream_) return false;
    pa_stream_set_state_callback(stream_, OnStreamState, this);
    pa_stream_set_write_callback(stream_, OnWritable, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength =
        static_cast<std::uint32_t>(pa_usec_to_bytes(onPipeWire_ ? PipeWireLatency : RequestedLatency, &spec_));
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    const pa_stream_flags_t flags =
        corked ? pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED) : PA_STREAM_ADJUST_LATENCY;
    return pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) == 0;
}

bool PulsePlayback::OpenAhead(const SoundFormat& format) {
    const std::optional<StreamLayout> layout = LayoutFor(format);
    if (!layout) return false;
    pa_threaded_mainloop_lock(loop_);
    const bool opened = Open(*layout, true);
    pa_threaded_mainloop_unlock(loop_);
    return opened;
}

bool PulsePlayback::OpenedFor(const SoundFormat& format) const {
    const std::optional<StreamLayout> layout = LayoutFor(format);
    pa_threaded_mainloop_lock(loop_);
    const bool usable = stream_ && progress_ == Progress::Playing && PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) &&
                        layout && pa_sample_spec_equal(&layout->spec, &spec_);
    pa_threaded_mainloop_unlock(loop_);
    return usable;
}

PulsePlayback::Opening PulsePlayback::Start(std::unique_ptr<SoundSource>& sound) {
    const SoundFormat format = sound->Format();
    const std::optional<StreamLayout> layout = LayoutFor(format);
    if (!layout) return Opening::Refused;

    pa_threaded_mainloop_lock(loop_);
    const bool openedAhead = stream_ != nullptr;
    Opening opening = Opening::Refused;
    if (openedAhead || Open(*layout, false)) {
        flipSign_ = format.format == SampleFormat::Signed8;
        sound_ = std::move(sound);
        started_ = SoundClock::now();
        Progressed();
        pa_stream_state_t state = pa_stream_get_state(stream_);
        while (PA_STREAM_IS_GOOD(state) && state != PA_STREAM_READY && progress_ == Progress::Playing) {
            pa_threaded_mainloop_wait(loop_);
            state = pa_stream_get_state(stream_);
        }
        if (state == PA_STREAM_READY) {
            opening = Opening::Started;
            if (openedAhead) {
                if (pa_operation* uncork = pa_stream_cork(stream_, 0, nullptr, nullptr)) pa_operation_unref(uncork);
                // What the server asked for while nothing played.
                Write(pa_stream_writable_size(stream_));
            }
        }
        if (!answered_) opening = Opening::NoAnswer;
        // Refused before the first request for samples: nothing was read.
        if (opening == Opening::Refused) sound = std::move(sound_);
    }
    pa_threaded_mainloop_unlock(loop_);
    return opening;
}

bool PulsePlayback::WaitForEnd(SoundClock::time_point cutOffAt) {
    pa_threaded_mainloop_lock(loop_);
    // A server that goes on asking for samples but never plays them counts as stalled as well.
    cutOffAt = std::min(cutOffAt, started_ + TimeToStall(*sound_));
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(cutOffAt - SoundClock::now());
    cutOffAt_ = pa_rtclock_now() + static_cast<pa_usec_t>(std::max<std::int64_t>(left.count(), 1));
    Progressed();
    while (progress_ == Progress::Playing)
        pa_threaded_mainloop_wait(loop_);
    const bool heard = progress_ == Progress::Heard;
    pa_threaded_mainloop_unlock(loop_);
    return heard;
}

void PulsePlayback::Progressed() {
    pa_usec_t when =
        pa_rtclock_now() +
        static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(NoAnswerLimit).count());
    if (cutOffAt_ != 0) when = std::min(when, cutOffAt_);
    if (giveUp_) {
        pa_context_rttime_restart(context_, giveUp_, when);
    } else {
        giveUp_ = pa_context_rttime_new(context_, when, OnGiveUp, this);
    }
}

void PulsePlayback::OnStreamState(pa_stream* stream, void* self) {
    auto& playback = *static_cast<PulsePlayback*>(self);
    // A stream opened ahead waits for its sound without a bound.
    if (playback.sound_) playback.Progressed();
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) playback.Finish(Progress::Failed);
    pa_threaded_mainloop_signal(playback.loop_, 0);
}

void PulsePlayback::OnWritable(pa_stream*, std::size_t bytes, void* self) {
    static_cast<PulsePlayback*>(self)->Write(bytes);
}

void PulsePlayback::Write(std::size_t bytes) {
    // Opened ahead, nothing is written before the sound: the server asks again.
    if (progress_ != Progress::Playing || !sound_) return;
    Progressed();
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
    playback.Progressed();
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (!success || !timing) {
        playback.Finish(Progress::Failed);
        return;
    }
    const pa_usec_t played = PlayedWhenAnswered(*timing, playback.spec_);
    const pa_usec_t end =
        pa_bytes_to_usec(playback.soundBytes_, &playback.spec_) + (playback.onPipeWire_ ? PipeWireQuantum : 0);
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

void PulsePlayback::OnGiveUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto& playback = *static_cast<PulsePlayback*>(self);
    // Cut off on request is no silence of the server's.
    if (playback.cutOffAt_ == 0 || pa_rtclock_now() < playback.cutOffAt_) playback.answered_ = false;
    playback.Finish(Progress::Failed);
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

std::unique_ptr<Playback> OpenAheadOnPulseServer(PulseConnection& connection, const SoundFormat& format) {
    auto playback = std::make_unique<PulsePlayback>(connection);
    if (!playback->OpenAhead(format)) return nullptr;
    return playback;
}

std::unique_ptr<Playback> PlayOnPulseServer(PulseConnection& connection, std::unique_ptr<SoundSource>& sound,
                                            std::unique_ptr<Playback>& openedAhead) {
    std::unique_ptr<PulsePlayback> playback;
    if (openedAhead) {
        // Made by OpenAheadOnPulseServer.
        auto* ahead = static_cast<PulsePlayback*>(openedAhead.get());
        if (ahead->OpenedFor(sound->Format())) {
            static_cast<void>(openedAhead.release());
            playback.reset(ahead);
        }
        openedAhead.reset();
    }
    if (!playback) playback = std::make_unique<PulsePlayback>(connection);
    switch (playback->Start(sound)) {
    case PulsePlayback::Opening::Started:
        return playback;
    case PulsePlayback::Opening::Refused:
        return nullptr;
    case PulsePlayback::Opening::NoAnswer:
        break;
    }
    // Taken by a stream the server never answered.
    sound.reset();
    return nullptr;
}

}  // namespace platform
