// What a press takes on the sound servers a desktop has: from sndPlaySound's
// call (the sound service's PlayFile) to the first sample reaching the
// server's sink, and from the last sample reaching it to the call's return,
// which must not come first; on a PulseAudio server (the tests' sink, in the
// files' format without rewinds) and on PipeWire at a desktop's 48 kHz in
// quanta of 256 and of 1024 frames. Each press plays a 360 ms sound whose
// first sample is loud; the sink's monitor is read in fragments of about a
// millisecond (a quantum's worth on PipeWire, so that the recorder leaves
// the quantum alone) and a sample is dated by its fragment's arrival less the
// samples after it. Each press waits a pseudo-random part of a 1024-frame
// cycle first, so that it falls at any point of the graph's cycle, as a
// click does. Beside the program, by the same recorder and dating,
// clients with nothing of the program's in them show what any client gets
// from that server: the plain library's stream asking for the smallest
// latency, made at the press or made ahead and uncorked at the press, the
// whole sound written at once and drained; on PipeWire also one asking for
// what the program asks, made ahead, alone and beside a stream of silence
// that holds the graph in short quanta all along; and PipeWire's own player,
// pw-cat, started at the press. Then, as before, a press to its return
// against the sound's length on a PulseAudio sink as a desktop's server makes
// it (its own format, rewinds allowed), whose monitor misses what it rewinds
// for. Reports medians in milliseconds.
#include <benchmark/benchmark.h>

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/sound_service.h"
#include "render/instrument.h"
#include "render/renderer.h"
#include "tests/support/bound_phase_table.h"
#include "tests/support/child_process.h"
#include "tests/support/null_sink_server.h"
#include "tests/support/pipewire_server.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/wait_until.h"
#include "wavefile/wave_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int SoundRate = 22050;
constexpr int SoundFrames = SoundRate * 360 / 1000;
constexpr std::uint8_t Silence = 0x80;

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void NoBell(void*) {}

// 360 ms of 8-bit mono at 22,050 Hz, loud from its first sample to its last.
std::vector<std::uint8_t> LoudSamples() {
    std::vector<std::uint8_t> samples(SoundFrames);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 20) % 2 ? 0x30 : 0xD0;
    return samples;
}

// The loud sound as a plain WAVE file.
void WriteLoudSound(const char* fileName) {
    const std::vector<std::uint8_t> samples = LoudSamples();
    const auto put = [](std::ofstream& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    std::ofstream out(fileName, std::ios::binary);
    out.write("RIFF", 4);
    put(out, 36 + SoundFrames, 4);
    out.write("WAVEfmt ", 8);
    for (const auto& [value, bytes] : {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {22050u, 4}, {22050u, 4}, {1u, 2}, {8u, 2}})
        put(out, value, bytes);
    out.write("data", 4);
    put(out, SoundFrames, 4);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
}

// Reads a sink's monitor on a thread of its own, dating the first and the
// last sample other than silence since the last Listen.
class MonitorRecorder {
public:
    MonitorRecorder(const std::string& address, int rate, std::size_t fragment) : rate_(rate), fragment_(fragment) {
        const pa_sample_spec format{PA_SAMPLE_U8, static_cast<std::uint32_t>(rate), 1};
        pa_buffer_attr buffering{};
        buffering.maxlength = static_cast<std::uint32_t>(-1);
        buffering.fragsize = static_cast<std::uint32_t>(fragment);
        WaitUntil(
            [&] {
                int error = 0;
                recorder_ = pa_simple_new(address.c_str(), "press_latency_bench", PA_STREAM_RECORD, "cap.monitor",
                                          "monitor", &format, nullptr, &buffering, &error);
                return recorder_ != nullptr;
            },
            std::chrono::seconds(10));
        if (recorder_) reading_ = std::thread(&MonitorRecorder::Read, this);
    }
    ~MonitorRecorder() {
        stopping_ = true;
        if (reading_.joinable()) reading_.join();
        if (recorder_) pa_simple_free(recorder_);
    }
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    bool Started() const { return recorder_ != nullptr; }
    void Listen() {
        first_ = 0;
        last_ = 0;
    }
    std::optional<Clock::time_point> First() const { return At(first_); }
    std::optional<Clock::time_point> Last() const { return At(last_); }
    bool QuietFor(Clock::duration quiet) const { return last_ == 0 || Clock::now() - *At(last_) >= quiet; }

private:
    static std::optional<Clock::time_point> At(Clock::rep ticks) {
        if (ticks == 0) return std::nullopt;
        return Clock::time_point(Clock::duration(ticks));
    }

    void Read() {
        std::vector<std::uint8_t> bytes(fragment_);
        while (!stopping_) {
            int error = 0;
            if (pa_simple_read(recorder_, bytes.data(), bytes.size(), &error) < 0) return;
            const Clock::time_point arrived = Clock::now();
            const auto dated = [&](std::size_t i) {
                return (arrived - std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(static_cast<double>(bytes.size() - i) / rate_)))
                    .time_since_epoch()
                    .count();
            };
            const auto sound = [](std::uint8_t b) { return b != Silence; };
            const auto first = std::find_if(bytes.begin(), bytes.end(), sound);
            if (first == bytes.end()) continue;
            if (first_ == 0) first_ = dated(static_cast<std::size_t>(first - bytes.begin()));
            const auto last = std::find_if(bytes.rbegin(), bytes.rend(), sound).base() - 1;
            last_ = dated(static_cast<std::size_t>(last - bytes.begin()) + 1);
        }
    }

    int rate_;
    std::size_t fragment_;
    pa_simple* recorder_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<Clock::rep> first_{0};
    std::atomic<Clock::rep> last_{0};
    std::thread reading_;
};

// A client of the plain library: one connection to the server PULSE_SERVER
// names, and per sound a stream asking for a latency (the smallest the
// server grants, unless told), the whole sound written to it at once and
// drained. Its stream is made at the press, or made ahead, corked, and
// uncorked at the press.
class PlainClient {
public:
    enum class Stream { MadeAtThePress, MadeAhead };

    explicit PlainClient(Stream stream, pa_usec_t latency = 0)
        : made_(stream), latency_(latency), loop_(pa_threaded_mainloop_new()) {
        pa_threaded_mainloop_start(loop_);
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "plain client");
        pa_context_set_state_callback(context_, Signal, loop_);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0) {
            while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) &&
                   pa_context_get_state(context_) != PA_CONTEXT_READY)
                pa_threaded_mainloop_wait(loop_);
        }
        pa_threaded_mainloop_unlock(loop_);
    }
    ~PlainClient() {
        pa_threaded_mainloop_lock(loop_);
        if (next_) Close(next_);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    PlainClient(const PlainClient&) = delete;
    PlainClient& operator=(const PlainClient&) = delete;

    bool Connected() const { return pa_context_get_state(context_) == PA_CONTEXT_READY; }
    // Makes the stream ahead, when it is made ahead, and waits until the server has it.
    void BeforePress() {
        if (made_ == Stream::MadeAtThePress) return;
        pa_threaded_mainloop_lock(loop_);
        next_ = Open(true);
        pa_threaded_mainloop_unlock(loop_);
    }
    // Plays the samples and returns once the server says they were drained.
    bool Play(const std::vector<std::uint8_t>& samples) {
        pa_threaded_mainloop_lock(loop_);
        pa_stream* stream = made_ == Stream::MadeAtThePress ? Open(false) : std::exchange(next_, nullptr);
        bool drained = false;
        if (stream) {
            pa_stream_write(stream, samples.data(), samples.size(), nullptr, 0, PA_SEEK_RELATIVE);
            if (made_ == Stream::MadeAhead) pa_operation_unref(pa_stream_cork(stream, 0, nullptr, nullptr));
            drained = Wait(pa_stream_drain(stream, Succeeded, this));
            grantedLatency_ = pa_bytes_to_usec(pa_stream_get_buffer_attr(stream)->tlength, &Format);
            Close(stream);
        }
        pa_threaded_mainloop_unlock(loop_);
        return drained;
    }
    // The latency the server granted the last stream.
    double GrantedLatencyMs() const { return grantedLatency_ / 1000.0; }

private:
    static constexpr pa_sample_spec Format{PA_SAMPLE_U8, SoundRate, 1};

    static void Signal(pa_context*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    static void StreamChanged(pa_stream*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    static void Succeeded(pa_stream*, int success, void* self) {
        auto& client = *static_cast<PlainClient*>(self);
        client.succeeded_ = success != 0;
        pa_threaded_mainloop_signal(client.loop_, 0);
    }

    // Under the loop's lock: a stream ready to be written, or nothing.
    pa_stream* Open(bool corked) {
        pa_stream* stream = pa_stream_new(context_, "plain", &Format, nullptr);
        pa_stream_set_state_callback(stream, StreamChanged, loop_);
        // Unless told, one frame: the server raises it to the least it grants.
        const auto length = static_cast<std::uint32_t>(std::max<std::size_t>(pa_usec_to_bytes(latency_, &Format), 1));
        pa_buffer_attr buffer{static_cast<std::uint32_t>(-1), length, static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1)};
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | (corked ? PA_STREAM_START_CORKED : 0));
        if (pa_stream_connect_playback(stream, nullptr, &buffer, flags, nullptr, nullptr) == 0) {
            while (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && pa_stream_get_state(stream) != PA_STREAM_READY)
                pa_threaded_mainloop_wait(loop_);
        }
        if (pa_stream_get_state(stream) == PA_STREAM_READY) return stream;
        Close(stream);
        return nullptr;
    }
    void Close(pa_stream* stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    // Under the loop's lock: whether the operation succeeded.
    bool Wait(pa_operation* operation) {
        if (!operation) return false;
        succeeded_ = false;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(loop_);
        pa_operation_unref(operation);
        return succeeded_;
    }

    Stream made_;
    pa_usec_t latency_;
    pa_threaded_mainloop* loop_;
    pa_context* context_ = nullptr;
    pa_stream* next_ = nullptr;  // made ahead for the next press
    bool succeeded_ = false;
    pa_usec_t grantedLatency_ = 0;
};

// Silence played on a stream of its own asking for the smallest latency, from
// construction to destruction: on PipeWire the graph runs in short quanta
// all that time, as a client keeping a low-latency stream open would make it.
class ShortQuantumHolder {
public:
    explicit ShortQuantumHolder(const std::string& address) {
        const pa_sample_spec format{PA_SAMPLE_U8, SoundRate, 1};
        pa_buffer_attr buffering{static_cast<std::uint32_t>(-1), 1, static_cast<std::uint32_t>(-1),
                                 static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1)};
        int error = 0;
        player_ = pa_simple_new(address.c_str(), "press_latency_bench", PA_STREAM_PLAYBACK, nullptr, "short quantum",
                                &format, nullptr, &buffering, &error);
        if (player_) playing_ = std::thread(&ShortQuantumHolder::Play, this);
    }
    ~ShortQuantumHolder() {
        stopping_ = true;
        if (playing_.joinable()) playing_.join();
        if (player_) pa_simple_free(player_);
    }
    ShortQuantumHolder(const ShortQuantumHolder&) = delete;
    ShortQuantumHolder& operator=(const ShortQuantumHolder&) = delete;

    bool Started() const { return player_ != nullptr; }

private:
    void Play() {
        const std::vector<std::uint8_t> silence(64, Silence);
        int error = 0;
        while (!stopping_ && pa_simple_write(player_, silence.data(), silence.size(), &error) == 0) {
        }
    }

    pa_simple* player_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::thread playing_;
};

// Who presses: the program, or a client with nothing of the program's.
enum class Client {
    Program,
    PlainStreamAtThePress,
    PlainStreamMadeAhead,
    PlainStreamMadeAheadAsking100Ms,                 // what the program asks of PipeWire
    PlainStreamMadeAheadAsking100MsInAShortQuantum,  // the graph held in short quanta all along
    PwCat,
};

// What a press plays the loud sound with, made before the first press.
struct Player {
    std::function<void()> beforePress;  // untimed
    std::function<bool()> press;        // true when it played
    std::function<double()> grantedLatencyMs;
};

// Presses on the server at address, its sink's monitor read at rate in fragments of that many bytes.
void Presses(benchmark::State& state, const std::string& address, int rate, std::size_t fragment, Client client) {
    setenv("PULSE_SERVER", address.c_str(), 1);
    MonitorRecorder recorder(address, rate, fragment);
    if (!recorder.Started()) {
        state.SkipWithError("the sink's monitor could not be read");
        return;
    }
    std::optional<platform::SoundService> sound;
    std::optional<PlainClient> plain;
    std::optional<ShortQuantumHolder> holder;
    const std::vector<std::uint8_t> samples = LoudSamples();
    Player player;
    switch (client) {
    case Client::Program:
        sound.emplace(NoBell, nullptr);
        sound->Prepare();
        player.press = [&] { return sound->PlayFile("loud.wav", 0) != 0; };
        break;
    case Client::PlainStreamAtThePress:
        plain.emplace(PlainClient::Stream::MadeAtThePress);
        break;
    case Client::PlainStreamMadeAhead:
        plain.emplace(PlainClient::Stream::MadeAhead);
        break;
    case Client::PlainStreamMadeAheadAsking100Ms:
        plain.emplace(PlainClient::Stream::MadeAhead, 100 * PA_USEC_PER_MSEC);
        break;
    case Client::PlainStreamMadeAheadAsking100MsInAShortQuantum:
        holder.emplace(address);
        if (!holder->Started()) {
            state.SkipWithError("the short quantum could not be held");
            return;
        }
        plain.emplace(PlainClient::Stream::MadeAhead, 100 * PA_USEC_PER_MSEC);
        break;
    case Client::PwCat:
        if (FindProgram("pw-cat").empty()) {
            state.SkipWithError("pw-cat is not installed (Debian: pipewire-bin)");
            return;
        }
        // The least latency the graph allows; it raises it to its smallest quantum.
        player.press = [] {
            return ChildProcess({"pw-cat", "--playback", "--latency=1ms", "loud.wav"}).Wait().code == 0;
        };
        break;
    }
    if (plain) {
        if (!plain->Connected()) {
            state.SkipWithError("the plain client could not connect");
            return;
        }
        player.beforePress = [&] { plain->BeforePress(); };
        player.press = [&] { return plain->Play(samples); };
        player.grantedLatencyMs = [&] { return plain->GrantedLatencyMs(); };
    }
    std::vector<double> toFirst, afterLast, press;
    // A click comes at any point of the graph's cycle (1024 frames at 48 kHz
    // at most): never in step with it, as a press right after the stream
    // opened ahead became ready would be.
    std::minstd_rand clicks;
    std::uniform_int_distribution<int> inCycle(0, 1024 * 1'000'000 / 48000);
    for (auto _ : state) {
        if (player.beforePress) player.beforePress();
        // Sounds come at the pace of clicks, after the last has left the sink.
        WaitUntil([&] { return recorder.QuietFor(std::chrono::milliseconds(200)); }, std::chrono::seconds(5));
        std::this_thread::sleep_for(std::chrono::microseconds(inCycle(clicks)));
        recorder.Listen();
        const Clock::time_point start = Clock::now();
        const bool played = player.press();
        const Clock::time_point returned = Clock::now();
        WaitUntil([&] { return recorder.QuietFor(std::chrono::milliseconds(100)); }, std::chrono::seconds(5));
        if (!played || !recorder.First() || !recorder.Last()) {
            state.SkipWithError("a press was not heard");
            return;
        }
        toFirst.push_back(Milliseconds(*recorder.First() - start));
        afterLast.push_back(Milliseconds(returned - *recorder.Last()));
        press.push_back(Milliseconds(returned - start));
        state.SetIterationTime(press.back() / 1000.0);
    }
    state.counters["first_sample_ms"] = Median(toFirst);
    state.counters["return_after_last_ms"] = Median(afterLast);
    state.counters["earliest_return_after_last_ms"] = *std::min_element(afterLast.begin(), afterLast.end());
    state.counters["press_ms"] = Median(press);
    state.counters["sound_ms"] = 1000.0 * SoundFrames / SoundRate;
    if (player.grantedLatencyMs) state.counters["granted_latency_ms"] = player.grantedLatencyMs();
}

// Fifteen presses, each timed from its call to its return; on PipeWire at a
// quantum of 256 and of 1024.
void FifteenPresses(benchmark::internal::Benchmark* presses) {
    presses->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
}
void FifteenPressesAtBothQuanta(benchmark::internal::Benchmark* presses) {
    FifteenPresses(presses->Arg(256)->Arg(1024));
}

void OnPulseAudio(benchmark::State& state, Client client) {
    const ScratchDirectory folder;
    WriteLoudSound("loud.wav");
    const NullSinkServer server(folder / "pulse", NullSinkServer::Transport::SharedMemory);
    if (!server.Started()) {
        state.SkipWithError("no PulseAudio server could be started");
        return;
    }
    Presses(state, server.Address(), SoundRate, 32, client);
}
BENCHMARK_CAPTURE(OnPulseAudio, program, Client::Program)->Apply(FifteenPresses);
BENCHMARK_CAPTURE(OnPulseAudio, plain_stream_at_the_press, Client::PlainStreamAtThePress)->Apply(FifteenPresses);
BENCHMARK_CAPTURE(OnPulseAudio, plain_stream_made_ahead, Client::PlainStreamMadeAhead)->Apply(FifteenPresses);

void OnPipeWire(benchmark::State& state, Client client) {
    const ScratchDirectory folder;
    WriteLoudSound("loud.wav");
    if (const std::string why = PipeWireServer::WhyNone(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    constexpr int Rate = 48000;
    const auto quantum = static_cast<int>(state.range(0));
    const PipeWireServer server(folder / "pipewire", Rate, quantum);
    if (!server.Started()) {
        state.SkipWithError("no PipeWire server could be started");
        return;
    }
    setenv("XDG_RUNTIME_DIR", (folder / "pipewire/run").c_str(), 1);
    Presses(state, server.Address(), Rate, static_cast<std::size_t>(quantum), client);
}
BENCHMARK_CAPTURE(OnPipeWire, program, Client::Program)->Apply(FifteenPressesAtBothQuanta);
BENCHMARK_CAPTURE(OnPipeWire, plain_stream_at_the_press, Client::PlainStreamAtThePress)
    ->Apply(FifteenPressesAtBothQuanta);
BENCHMARK_CAPTURE(OnPipeWire, plain_stream_made_ahead, Client::PlainStreamMadeAhead)->Apply(FifteenPressesAtBothQuanta);
BENCHMARK_CAPTURE(OnPipeWire, plain_stream_made_ahead_asking_100ms, Client::PlainStreamMadeAheadAsking100Ms)
    ->Apply(FifteenPressesAtBothQuanta);
BENCHMARK_CAPTURE(OnPipeWire, plain_stream_made_ahead_asking_100ms_in_a_short_quantum,
                  Client::PlainStreamMadeAheadAsking100MsInAShortQuantum)
    ->Apply(FifteenPressesAtBothQuanta);
BENCHMARK_CAPTURE(OnPipeWire, pw_cat, Client::PwCat)->Apply(FifteenPressesAtBothQuanta);

// A press to its return against the sound's length, on a PulseAudio sink as
// a desktop's and on the tests' one, alternately.
void PressToReturnOnADesktopSink(benchmark::State& state) {
    const ScratchDirectory folder;
    const BoundPhaseTable phases;
    if (WriteInstrumentWave(Instruments[0], SoundFileNames[0]) != 1) {
        state.SkipWithError("Trumpet.Wav could not be written");
        return;
    }
    const double length = 1000.0 * WaveSampleCount(Instruments[0].duration) / SampleRate;
    const NullSinkServer desktop(folder / "desktop", NullSinkServer::Transport::SharedMemory,
                                 NullSinkServer::Sink::AsADesktop);
    const NullSinkServer tests(folder / "tests", NullSinkServer::Transport::SharedMemory);
    if (!desktop.Started() || !tests.Started()) {
        state.SkipWithError("no PulseAudio server could be started");
        return;
    }
    // A service each, as each run has its own connection.
    const auto pressOn = [](const NullSinkServer& server) {
        setenv("PULSE_SERVER", server.Address().c_str(), 1);
        platform::SoundService sound(NoBell, nullptr);
        sound.Prepare();
        const Clock::time_point start = Clock::now();
        const bool played = sound.PlayFile(SoundFileNames[0], 0);
        return played ? Milliseconds(Clock::now() - start) : -1.0;
    };
    std::vector<double> onDesktop, onTests;
    for (auto _ : state) {
        onDesktop.push_back(pressOn(desktop));
        onTests.push_back(pressOn(tests));
        if (onDesktop.back() < 0 || onTests.back() < 0) {
            state.SkipWithError("a press did not play");
            return;
        }
        state.SetIterationTime((onDesktop.back() + onTests.back()) / 1000.0);
    }
    state.counters["sound_ms"] = length;
    state.counters["desktop_ms"] = Median(onDesktop);
    state.counters["tests_sink_ms"] = Median(onTests);
    state.counters["desktop_excess_ms"] = Median(onDesktop) - length;
    state.counters["tests_sink_excess_ms"] = Median(onTests) - length;
    state.counters["desktop_to_sound"] = Median(onDesktop) / length;
}
BENCHMARK(PressToReturnOnADesktopSink)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    unsetenv("SDL_AUDIODRIVER");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
