// How long a press takes against the length of its sound: sndPlaySound of
// Trumpet.Wav (360 ms) to its return, on a PulseAudio server with one null
// sink and no other client, the sink as a desktop's server makes it (its own
// format, rewinds allowed) against the sink the tests hear (the files' format,
// no rewinds). Rounds alternate between two servers of its own; reports the
// medians in milliseconds, each press's excess over the sound, and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/winapi.h"
#include "render/instrument.h"
#include "render/renderer.h"
#include "tests/support/bound_phase_table.h"
#include "tests/support/null_sink_server.h"
#include "tests/support/scratch_directory.h"
#include "wavefile/wave_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// A press on the server: sndPlaySound to its end, in milliseconds; negative when it did not play.
double PressOn(const NullSinkServer& server) {
    setenv("PULSE_SERVER", server.Address().c_str(), 1);
    const Clock::time_point start = Clock::now();
    const BOOL played = sndPlaySound(SoundFileNames[0], SND_SYNC);
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return played ? elapsed : -1.0;
}

void PressToReturn(benchmark::State& state) {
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
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    std::vector<double> onDesktop, onTests;
    for (auto _ : state) {
        onDesktop.push_back(PressOn(desktop));
        onTests.push_back(PressOn(tests));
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
BENCHMARK(PressToReturn)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
