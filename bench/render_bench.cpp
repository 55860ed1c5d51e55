// Speed of the renderer on the built-in instruments, in microseconds of CPU
// time per render: each instrument alone and all three in a row, each
// repetition from an all-zero phase table; the plain per-sample renderer;
// the preparation of the three WAVE files; and the floor, one sin() and one
// multiply-add per sounding partial-sample, one partial at a time. The last
// lines printed are the ratios of the all-three render to the floor and of
// the plain renderer to this one, from rounds that run the three in turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "render/instrument.h"
#include "render/renderer.h"
#include "tests/render/reference_renderer.h"
#include "tests/support/scratch_directory.h"
#include "wavefile/wave_writer.h"

namespace {

// Argument of a benchmark: an instrument's position, or AllThree for
// Trumpet, Oboe and Clarinet rendered one after another.
constexpr int AllThree = BuiltInInstrumentCount;

// The positions a benchmark argument stands for.
std::vector<int> Positions(int64_t argument) {
    if (argument == AllThree) {
        return {0, 1, 2};
    }
    return {static_cast<int>(argument)};
}

// One sample buffer per built-in instrument, of the size the WAVE writer stores.
std::vector<std::vector<uint8_t>> Buffers() {
    std::vector<std::vector<uint8_t>> buffers;
    for (const Instrument& instrument : Instruments) {
        buffers.emplace_back(static_cast<size_t>(WaveSampleCount(instrument.duration)));
    }
    return buffers;
}

// The sounding samples of one partial over one render: where each falls,
// the phase (radians) its sin() is taken of, and its amplitude.
struct SoundingSamples {
    std::vector<int32_t> sample;
    std::vector<double> phase;
    std::vector<double> amplitude;
};

// The sounding samples of every partial of the instruments at the positions,
// rendered one after another from an all-zero phase table.
std::vector<std::vector<SoundingSamples>> FloorWork(const std::vector<int>& positions) {
    double phases[PhaseTableSize] = {};
    std::vector<std::vector<SoundingSamples>> work;
    for (const int position : positions) {
        const Instrument instrument = Instruments[position];
        std::vector<SoundingSamples> partials(static_cast<size_t>(instrument.partialCount));
        const int32_t count = WaveSampleCount(instrument.duration);
        for (int32_t n = 0; n < count; ++n) {
            const int16_t t = ReferenceSampleTime(n);
            for (int k = 0; k < instrument.partialCount; ++k) {
                const Partial& partial = instrument.partials[k];
                const double a = ReferenceEnvelopeValue(partial.ampPoints, partial.ampPointCount, t);
                const double f = ReferenceEnvelopeValue(partial.freqPoints, partial.freqPointCount, t);
                if (a != 0.0) {
                    partials[k].sample.push_back(n);
                    partials[k].phase.push_back(phases[k]);
                    partials[k].amplitude.push_back(a);
                }
                ReferenceNextPartialSample(f, phases[k]);
            }
        }
        work.push_back(std::move(partials));
    }
    return work;
}

// Renders the instruments at the positions one after another from an
// all-zero phase table, with the renderer or with the plain one.
template <void (*Render)(Instrument, uint8_t*, int32_t, double (&)[PhaseTableSize])>
void RenderInARow(const std::vector<int>& positions, std::vector<std::vector<uint8_t>>& buffers) {
    double phases[PhaseTableSize] = {};
    for (const int k : positions) {
        Render(Instruments[k], buffers[k].data(), static_cast<int32_t>(buffers[k].size()), phases);
        benchmark::DoNotOptimize(buffers[k].data());
    }
    benchmark::ClobberMemory();
}

// The floor's work: sin() and multiply-add into one sum per sample.
void SumSoundingSamples(const std::vector<std::vector<SoundingSamples>>& work, std::vector<std::vector<double>>& sums) {
    for (size_t i = 0; i < work.size(); ++i) {
        std::fill(sums[i].begin(), sums[i].end(), 0.0);
        double* sum = sums[i].data();
        for (const SoundingSamples& partial : work[i]) {
            for (size_t j = 0; j < partial.sample.size(); ++j) {
                sum[partial.sample[j]] = sum[partial.sample[j]] + std::sin(partial.phase[j]) * partial.amplitude[j];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    benchmark::ClobberMemory();
}

// Sum buffers for the floor, one per position.
std::vector<std::vector<double>> FloorSums(const std::vector<int>& positions) {
    std::vector<std::vector<double>> sums;
    for (const int k : positions) {
        sums.emplace_back(static_cast<size_t>(WaveSampleCount(Instruments[k].duration)));
    }
    return sums;
}

void BM_Render(benchmark::State& state) {
    const std::vector<int> positions = Positions(state.range(0));
    std::vector<std::vector<uint8_t>> buffers = Buffers();
    for (auto _ : state) {
        RenderInARow<RenderInstrumentWithPhases>(positions, buffers);
    }
}

void BM_PlainRender(benchmark::State& state) {
    const std::vector<int> positions = Positions(state.range(0));
    std::vector<std::vector<uint8_t>> buffers = Buffers();
    for (auto _ : state) {
        RenderInARow<ReferenceRender>(positions, buffers);
    }
}

void BM_Floor(benchmark::State& state) {
    const std::vector<int> positions = Positions(state.range(0));
    const std::vector<std::vector<SoundingSamples>> work = FloorWork(positions);
    std::vector<std::vector<double>> sums = FloorSums(positions);
    for (auto _ : state) {
        SumSoundingSamples(work, sums);
    }
}

// Fastest times (microseconds) of the interleaved measurement, for the closing lines.
struct Fastest {
    double render = 0.0;
    double floor = 0.0;
    double plain = 0.0;
    int64_t rounds = 0;
};
Fastest Interleaved;

// Microseconds that work takes on the steady clock.
template <typename Work>
double Microseconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// All three rendered, the floor and the plain renderer in turn in every
// round, so that load from elsewhere on the machine falls on all of them;
// the fastest round of each is kept.
void BM_AllThreeInterleaved(benchmark::State& state) {
    const std::vector<int> positions = Positions(AllThree);
    std::vector<std::vector<uint8_t>> buffers = Buffers();
    const std::vector<std::vector<SoundingSamples>> work = FloorWork(positions);
    std::vector<std::vector<double>> sums = FloorSums(positions);
    const double none = std::numeric_limits<double>::infinity();
    Fastest fastest{none, none, none, 0};
    for (auto _ : state) {
        fastest.render = std::min(fastest.render,
                                  Microseconds([&] { RenderInARow<RenderInstrumentWithPhases>(positions, buffers); }));
        fastest.floor = std::min(fastest.floor, Microseconds([&] { SumSoundingSamples(work, sums); }));
        fastest.plain =
            std::min(fastest.plain, Microseconds([&] { RenderInARow<ReferenceRender>(positions, buffers); }));
        ++fastest.rounds;
    }
    state.counters["render_us"] = fastest.render;
    state.counters["floor_us"] = fastest.floor;
    state.counters["plain_us"] = fastest.plain;
    state.counters["render/floor"] = fastest.render / fastest.floor;
    Interleaved = fastest;
}

void BM_WriteThreeWaveFiles(benchmark::State& state) {
    const ScratchDirectory scratch;
    for (auto _ : state) {
        for (int k = 0; k < BuiltInInstrumentCount; ++k) {
            if (WriteInstrumentWave(Instruments[k], SoundFileNames[k]) != 1) {
                state.SkipWithError("a WAVE file could not be written");
                return;
            }
        }
    }
}

BENCHMARK(BM_Render)->DenseRange(0, AllThree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor)->DenseRange(0, AllThree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRender)->Arg(AllThree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteThreeWaveFiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllThreeInterleaved)->MinTime(3.0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (Interleaved.rounds > 0) {
        std::printf("fastest of %lld interleaved rounds, all three: render %.0f us, floor %.0f us, plain %.0f us\n",
                    static_cast<long long>(Interleaved.rounds), Interleaved.render, Interleaved.floor,
                    Interleaved.plain);
        std::printf("render all three / floor: %.3f (goal at most 1.2)\n", Interleaved.render / Interleaved.floor);
        std::printf("plain renderer / render, all three: %.2f\n", Interleaved.plain / Interleaved.render);
    }
    benchmark::Shutdown();
    return 0;
}
