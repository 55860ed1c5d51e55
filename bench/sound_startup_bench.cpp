// How long a sound takes to reach the sound server: from the call to SDL's
// first request for samples, with SDL's audio subsystem kept up for the
// process (a device open only) and started afresh for the sound (subsystem
// start and device open). Uses the PulseAudio server named by PULSE_SERVER,
// else starts one of its own with a null sink. Reports the medians of both
// in milliseconds and their ratio, measured alternately in one run.
#include "platform/sound/device_playback.h"
#include "render/renderer.h"
#include "tests/support/null_sink_server.h"
#include "tests/support/scratch_directory.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds Pause{50};

std::atomic<bool> firstRequest{false};

void Silence(void*, Uint8* stream, int length) {
    SDL_memset(stream, 0x80, static_cast<std::size_t>(length));
    firstRequest = true;
}

// Opens a device as the player does and waits for its first request; the
// time taken, or a negative one when no device opens.
double MillisecondsToFirstRequest(bool startSubsystem) {
    const Clock::time_point start = Clock::now();
    if (startSubsystem && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1.0;
    // The program's files: 8-bit mono at the renderer's rate.
    SDL_AudioSpec wanted = platform::DeviceRequest(SampleRate, platform::SampleFormat::Unsigned8, 1);
    wanted.callback = Silence;
    firstRequest = false;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) return -1.0;
    SDL_PauseAudioDevice(device, 0);
    while (!firstRequest)
        std::this_thread::yield();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    SDL_CloseAudioDevice(device);
    if (startSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return elapsed;
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void StartUpToFirstRequest(benchmark::State& state) {
    std::vector<double> kept;
    std::vector<double> fresh;
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    for (auto _ : state) {
        // Sounds come at the pace of clicks, not right after another one closed.
        std::this_thread::sleep_for(Pause);
        const double withKept = MillisecondsToFirstRequest(false);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::this_thread::sleep_for(Pause);
        const double withFresh = MillisecondsToFirstRequest(true);
        SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (withKept < 0 || withFresh < 0) {
            state.SkipWithError("no sound device could be opened");
            break;
        }
        kept.push_back(withKept);
        fresh.push_back(withFresh);
        state.SetIterationTime((withKept + withFresh) / 1000.0);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (kept.empty()) return;
    state.counters["kept_ms"] = Median(kept);
    state.counters["fresh_ms"] = Median(fresh);
    state.counters["fresh_to_kept"] = Median(fresh) / Median(kept);
}
BENCHMARK(StartUpToFirstRequest)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::optional<ScratchDirectory> scratch;
    std::optional<NullSinkServer> server;
    if (!std::getenv("PULSE_SERVER")) {
        scratch.emplace(ScratchDirectory::Use::Aside);
        server.emplace(scratch->Path());
        if (server->Started()) setenv("PULSE_SERVER", server->Address().c_str(), 1);
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
