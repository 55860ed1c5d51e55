// What making the sound files durable costs the start-up: the three files of
// a first run written into an empty folder as the program writes them (each
// synced before it takes its name, the folder synced after), against the same
// renders and bytes written without any sync, under a hidden name and renamed
// into place. Rounds alternate between the two; reports the medians in
// milliseconds, their difference and ratio. The folder is made in $TMPDIR
// (else /tmp): point it at the disk to be measured.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/instrument.h"
#include "render/renderer.h"
#include "tests/support/bound_phase_table.h"
#include "tests/support/scratch_directory.h"
#include "wavefile/wave_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The three files as the program writes them; false when one fails.
bool WriteDurably() {
    const BoundPhaseTable run;
    for (int k = 0; k < BuiltInInstrumentCount; ++k) {
        if (WriteInstrumentWave(Instruments[k], SoundFileNames[k]) != 1) return false;
    }
    return true;
}

// The same renders, and the bytes of the files written by plain calls with
// no sync: the writer as it was before it made files durable.
bool WriteWithoutSync(const std::vector<std::vector<uint8_t>>& files) {
    const BoundPhaseTable run;
    for (int k = 0; k < BuiltInInstrumentCount; ++k) {
        std::vector<uint8_t> samples(static_cast<std::size_t>(WaveSampleCount(Instruments[k].duration)), 0);
        RenderInstrument(Instruments[k], samples.data(), static_cast<int32_t>(samples.size()));
        benchmark::DoNotOptimize(samples.data());
        const std::string hidden = std::string(".Timbrola-") + SoundFileNames[k];
        const int descriptor = open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) return false;
        const auto& bytes = files[static_cast<std::size_t>(k)];
        const bool written = write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (close(descriptor) != 0 || !written || rename(hidden.c_str(), SoundFileNames[k]) != 0) return false;
    }
    return true;
}

void RemoveTheFiles() {
    for (const char* name : SoundFileNames)
        fs::remove(name);
}

void ThreeFilesIntoAnEmptyFolder(benchmark::State& state) {
    const ScratchDirectory folder;
    if (!WriteDurably()) {
        state.SkipWithError("the files could not be written");
        return;
    }
    std::vector<std::vector<uint8_t>> files;
    for (const char* name : SoundFileNames)
        files.push_back(ReadBytes(name));
    RemoveTheFiles();

    std::vector<double> durable, unsynced;
    for (auto _ : state) {
        // Each is a run of the program of its own, starting with the phases at zero.
        Clock::time_point start = Clock::now();
        const bool synced = WriteDurably();
        durable.push_back(MillisecondsSince(start));
        RemoveTheFiles();
        start = Clock::now();
        const bool plain = WriteWithoutSync(files);
        unsynced.push_back(MillisecondsSince(start));
        RemoveTheFiles();
        if (!synced || !plain) {
            state.SkipWithError("a file could not be written");
            return;
        }
        state.SetIterationTime((durable.back() + unsynced.back()) / 1000.0);
    }
    state.counters["durable_ms"] = Median(durable);
    state.counters["unsynced_ms"] = Median(unsynced);
    state.counters["sync_cost_ms"] = Median(durable) - Median(unsynced);
    state.counters["durable_to_unsynced"] = Median(durable) / Median(unsynced);
}
BENCHMARK(ThreeFilesIntoAnEmptyFolder)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
