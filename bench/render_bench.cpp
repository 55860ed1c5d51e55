// Speed of the renderer on the built-in instruments, in microseconds per
// render: each instrument alone and all three in a row on the vector path
// this CPU runs and on the exact path, each repetition from an all-zero
// phase table; the plain per-sample renderer; the preparation of the three
// WAVE files; the floor of the exact path, one sin() and one multiply-add
// per sounding partial-sample, one partial at a time; the limit kernel
// (bench/limit_kernel.h), the vector unit's own limit on the same work; and
// the floor kernel, all that exact bytes cannot do without and no more. The
// closing lines give the ratios from rounds that run them all in turn, with
// what each step of the vector kernel costs (the kernel whole against the
// kernel without it), and, when csound is on
// the PATH (bench/setup-csound installs it), its time for the same three
// tables from a generated score at ksmps=1 and ksmps=22, and how its sound
// compares with ours: length, level of each 10 ms frame, spectrum peaks.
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

#include "bench/csound_comparison.h"
#include "bench/limit_kernel.h"
#include "render/built_vector_units.h"
#include "render/instrument.h"
#include "render/render_paths.h"
#include "render/render_testing.h"
#include "render/renderer.h"
#include "tests/support/bound_phase_table.h"
#include "tests/support/reference_renderer.h"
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
// all-zero phase table, on a path of the renderer or with the plain renderer.
template <typename Render>
void RenderInARow(const std::vector<int>& positions, std::vector<std::vector<uint8_t>>& buffers, Render render) {
    double phases[PhaseTableSize] = {};
    for (const int k : positions) {
        render(Instruments[k], buffers[k].data(), static_cast<int32_t>(buffers[k].size()), phases);
        benchmark::DoNotOptimize(buffers[k].data());
    }
    benchmark::ClobberMemory();
}

// A render on one path, for RenderInARow.
auto OnPath(RenderPath path) {
    return [path](Instrument instrument, uint8_t* buffer, int32_t count, double(&phases)[PhaseTableSize]) {
        RenderOnPath(path, instrument, buffer, count, phases);
    };
}

// The vector path of this CPU, and the one of a CPU limited to AVX2.
const RenderPath Fastest = FastestPath(DetectVectorUnits());
const RenderPath Avx2Only = FastestPath(VectorUnits{.avx2 = true, .fma = true});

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

void BM_VectorRender(benchmark::State& state) {
    const std::vector<int> positions = Positions(state.range(0));
    std::vector<std::vector<uint8_t>> buffers = Buffers();
    state.SetLabel(RenderPathName(Fastest));
    for (auto _ : state) {
        RenderInARow(positions, buffers, OnPath(Fastest));
    }
}

void BM_ExactRender(benchmark::State& state) {
    const std::vector<int> positions = Positions(state.range(0));
    std::vector<std::vector<uint8_t>> buffers = Buffers();
    for (auto _ : state) {
        RenderInARow(positions, buffers, OnPath(RenderPath::Exact));
    }
}

void BM_PlainRender(benchmark::State& state) {
    const std::vector<int> positions = Positions(state.range(0));
    std::vector<std::vector<uint8_t>> buffers = Buffers();
    for (auto _ : state) {
        RenderInARow(positions, buffers, ReferenceRender);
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

// The limit kernel's work for the instruments at the positions, rendered one
// after another from an all-zero phase table, their samples one after another.
LimitWork LimitWorkOf(const std::vector<int>& positions) {
    double phases[PhaseTableSize] = {};
    LimitWork work;
    for (const int position : positions) {
        const Instrument instrument = Instruments[position];
        const int32_t count = WaveSampleCount(instrument.duration);
        for (int32_t n = 0; n < count;) {
            const int16_t t = ReferenceSampleTime(n);
            int32_t end = n + 1;
            while (end < count && ReferenceSampleTime(end) == t) {
                ++end;
            }
            LimitWork::Millisecond millisecond{work.sampleCount + n, end - n, 0};
            for (int k = 0; k < instrument.partialCount; ++k) {
                const Partial& partial = instrument.partials[k];
                const double a = ReferenceEnvelopeValue(partial.ampPoints, partial.ampPointCount, t);
                const double f = ReferenceEnvelopeValue(partial.freqPoints, partial.freqPointCount, t);
                if (a != 0.0) {
                    work.phase.push_back(phases[k]);
                    work.step.push_back(f * PhaseStepPerHertz);
                    work.amplitude.push_back(a);
                    ++millisecond.partials;
                }
                for (int32_t i = n; i < end; ++i) {
                    ReferenceNextPartialSample(f, phases[k]);
                }
            }
            work.milliseconds.push_back(millisecond);
            n = end;
        }
        work.sampleCount += count;
    }
    return work;
}

// The floor kernel's work for the instruments at the positions, rendered one
// after another: each millisecond's steps, each partial's amplitude held at
// the largest its envelope reaches, and which partials sound in each block.
FloorKernelWork FloorKernelWorkOf(const std::vector<int>& positions) {
    constexpr int Stride = FloorKernelWork::PartialStride;
    FloorKernelWork work;
    for (const int position : positions) {
        const Instrument instrument = Instruments[position];
        FloorKernelWork::Sound sound;
        sound.first = work.sampleCount;
        sound.sampleCount = WaveSampleCount(instrument.duration);
        sound.partialCount = instrument.partialCount;
        sound.soundingQuads.resize(static_cast<size_t>(sound.sampleCount / FloorKernelWork::BlockSamples + 1));
        for (int32_t n = 0; n < sound.sampleCount; ++n) {
            const int16_t t = ReferenceSampleTime(n);
            const bool starts = n == 0 || ReferenceSampleTime(n - 1) != t;
            if (starts) {
                sound.millisecondBegin.push_back(n);
                sound.step.resize(sound.step.size() + Stride);
            }
            for (int k = 0; k < instrument.partialCount; ++k) {
                const Partial& partial = instrument.partials[k];
                const double a = ReferenceEnvelopeValue(partial.ampPoints, partial.ampPointCount, t);
                if (starts) {
                    const double f = ReferenceEnvelopeValue(partial.freqPoints, partial.freqPointCount, t);
                    sound.step[sound.step.size() - Stride + static_cast<size_t>(k)] = f * PhaseStepPerHertz;
                }
                sound.amplitude[k] = std::max(sound.amplitude[k], std::abs(a));
                if (a != 0.0) {
                    sound.soundingQuads[static_cast<size_t>(n / FloorKernelWork::BlockSamples)] |= 1u << (k / 4);
                }
            }
        }
        sound.millisecondBegin.push_back(sound.sampleCount);
        work.sampleCount += sound.sampleCount;
        work.sounds.push_back(std::move(sound));
    }
    return work;
}

// Vector sines the floor kernel takes of the work with lanes to a vector:
// one for each sample of a block and each group of lanes a partial of which
// sounds in the block.
int64_t FloorKernelSines(const FloorKernelWork& work, int lanes) {
    constexpr int Block = FloorKernelWork::BlockSamples;
    const int quadsPerGroup = lanes / 4;
    int64_t sines = 0;
    for (const FloorKernelWork::Sound& sound : work.sounds) {
        for (int32_t i = 0; i < sound.sampleCount; i += Block) {
            const uint32_t quads = sound.soundingQuads[static_cast<size_t>(i / Block)];
            int groups = 0;
            for (int q = 0; q < FloorKernelWork::PartialStride / 4; q += quadsPerGroup) {
                groups += ((quads >> q) & ((1u << quadsPerGroup) - 1)) != 0 ? 1 : 0;
            }
            sines += int64_t{groups} * std::min(Block, sound.sampleCount - i);
        }
    }
    return sines;
}

// Vector sines the limit kernel takes of the work with lanes to a vector.
int64_t LimitKernelSines(const LimitWork& work, int lanes) {
    int64_t sines = 0;
    for (const LimitWork::Millisecond& millisecond : work.milliseconds) {
        sines += int64_t{millisecond.partials} * ((millisecond.count + lanes - 1) / lanes);
    }
    return sines;
}

// The limit and floor kernels built for the vector unit of a path.
struct BenchKernels {
    LimitKernel limit = nullptr;
    FloorKernel floor = nullptr;
    int lanes = 0;  // doubles to the unit's vector
};
BenchKernels KernelsOf(RenderPath path) {
    switch (path) {
#define TIMBROLA_KERNELS_OF(unit, unitPath) \
    case RenderPath::unitPath:              \
        return {unit::LimitSums, unit::FloorKernelSums, unit::KernelLanes};
        TIMBROLA_BUILT_VECTOR_UNITS(TIMBROLA_KERNELS_OF)
#undef TIMBROLA_KERNELS_OF
    default:
        return {};
    }
}

// The limit kernel built for the vector unit of a path.
LimitKernel LimitKernelOf(RenderPath path) {
    return KernelsOf(path).limit;
}

// Room for a limit or floor kernel's sums of sampleCount samples: each writes up to
// a vector past them.
std::vector<double> SumBuffer(int32_t sampleCount) {
    return std::vector<double>(static_cast<size_t>(sampleCount) + 8);
}

// How far the limit kernel's sums lie from sin()'s, at most, over the largest
// sum: that what it computes is the sound.
double LimitKernelMiss(LimitKernel kernel, const std::vector<int>& positions) {
    const LimitWork work = LimitWorkOf(positions);
    std::vector<double> sums = SumBuffer(work.sampleCount);
    kernel(work, sums.data());
    std::vector<std::vector<double>> floorSums = FloorSums(positions);
    SumSoundingSamples(FloorWork(positions), floorSums);
    double largest = 0.0;
    double miss = 0.0;
    size_t n = 0;
    for (const std::vector<double>& exact : floorSums) {
        for (const double sum : exact) {
            largest = std::max(largest, std::abs(sum));
            miss = std::max(miss, std::abs(sum - sums[n++]));
        }
    }
    return miss / largest;
}

// How far the floor kernel's sums lie, at most, over the largest sum, from
// the same work done a partial and a sample at a time with sin(): that it
// does all of it. A group of lanes partials to a vector is silent in a block
// where the floor kernel takes none of its sines.
double FloorKernelMiss(FloorKernel kernel, const FloorKernelWork& work, int lanes) {
    constexpr int Block = FloorKernelWork::BlockSamples;
    std::vector<double> sums = SumBuffer(work.sampleCount);
    kernel(work, sums.data());
    double phases[FloorKernelWork::PartialStride] = {};
    double largest = 0.0;
    double miss = 0.0;
    for (const FloorKernelWork::Sound& sound : work.sounds) {
        size_t millisecond = 0;
        for (int32_t n = 0; n < sound.sampleCount; ++n) {
            if (n == sound.millisecondBegin[millisecond + 1]) {
                ++millisecond;
            }
            const uint32_t quads = sound.soundingQuads[static_cast<size_t>(n / Block)];
            double sum = 0.0;
            for (int k = 0; k < sound.partialCount; ++k) {
                const int group = k / lanes;
                const uint32_t groupQuads = (quads >> (group * lanes / 4)) & ((1u << (lanes / 4)) - 1);
                if (groupQuads != 0) {
                    sum = sum + std::sin(phases[k]) * sound.amplitude[k];
                }
                phases[k] =
                    phases[k] + sound.step[millisecond * FloorKernelWork::PartialStride + static_cast<size_t>(k)];
                if (phases[k] >= TwoPi) {
                    phases[k] = phases[k] - TwoPi;
                }
            }
            largest = std::max(largest, std::abs(sum));
            miss = std::max(miss, std::abs(sum - sums[static_cast<size_t>(sound.first + n)]));
        }
    }
    return miss / largest;
}

// The steps of the vector kernel measured by leaving each out, with the
// names the closing table gives them.
struct MeasuredStep {
    KernelStep step;
    const char* name;
};
constexpr MeasuredStep MeasuredSteps[] = {
    {KernelStep::Envelopes, "envelope look-ups"},
    {KernelStep::Wrap, "wrap of the phase step"},
    {KernelStep::Sine, "vector sine"},
    {KernelStep::Transpose, "transposes"},
    {KernelStep::PartialOrder, "one chain of the sum"},
    {KernelStep::Bytes, "bytes"},
    {KernelStep::Guard, "guard"},
    {KernelStep::Sound, "all but look-ups, steps"},
    {KernelStep::PhaseSteps, "all but the phase steps"},
};
constexpr int MeasuredStepCount = static_cast<int>(std::size(MeasuredSteps));

// Fastest times (microseconds) of the interleaved measurement, for the closing lines.
struct FastestRounds {
    double vector = 0.0;
    double avx2Only = 0.0;
    double exact = 0.0;
    double floor = 0.0;
    double plain = 0.0;
    double limit = 0.0;                      // the limit kernel for the vector path's unit
    double avx2Limit = 0.0;                  // the limit kernel for AVX2
    double floorKernel = 0.0;                // the floor kernel for the vector path's unit
    double avx2FloorKernel = 0.0;            // the floor kernel for AVX2
    double without[MeasuredStepCount] = {};  // the vector path without each measured step
    int64_t rounds = 0;
};
FastestRounds Interleaved;

// Microseconds that work takes on the steady clock.
template <typename Work>
double Microseconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// A render on the vector path this CPU runs, without one step, for RenderInARow.
auto Without(KernelStep step) {
    return [step](Instrument instrument, uint8_t* buffer, int32_t count, double(&phases)[PhaseTableSize]) {
        RenderWithout(Fastest, step, instrument, buffer, count, phases);
    };
}

// All three rendered on the vector path, without each measured step, on the
// AVX2 path and on the exact one; the limit kernels, the floor and the plain
// renderer: all in turn in every round, so that load from elsewhere on the
// machine falls on all of them; the fastest round of each is kept. Each is
// run once more just before it is timed, so that none is timed with the
// caches and branch history the others left.
void BM_AllThreeInterleaved(benchmark::State& state) {
    const LimitKernel limit = LimitKernelOf(Fastest);
    const LimitKernel avx2Limit = LimitKernelOf(Avx2Only);
    const FloorKernel floorKernel = KernelsOf(Fastest).floor;
    const FloorKernel avx2FloorKernel = KernelsOf(Avx2Only).floor;
    if (limit == nullptr || avx2Limit == nullptr || floorKernel == nullptr || avx2FloorKernel == nullptr) {
        state.SkipWithError("this CPU runs no vector path");
        return;
    }
    const std::vector<int> positions = Positions(AllThree);
    std::vector<std::vector<uint8_t>> buffers = Buffers();
    const std::vector<std::vector<SoundingSamples>> work = FloorWork(positions);
    std::vector<std::vector<double>> sums = FloorSums(positions);
    const LimitWork limitWork = LimitWorkOf(positions);
    std::vector<double> limitSums = SumBuffer(limitWork.sampleCount);
    const FloorKernelWork floorKernelWork = FloorKernelWorkOf(positions);
    std::vector<double> floorKernelSums = SumBuffer(floorKernelWork.sampleCount);
    const double none = std::numeric_limits<double>::infinity();
    FastestRounds fastest{none, none, none, none, none, none, none, none, none, {}, 0};
    std::fill(std::begin(fastest.without), std::end(fastest.without), none);
    const auto keep = [](double& best, auto&& work) {
        work();
        best = std::min(best, Microseconds(work));
    };
    const auto runLimit = [&](LimitKernel kernel) {
        kernel(limitWork, limitSums.data());
        benchmark::DoNotOptimize(limitSums.data());
        benchmark::ClobberMemory();
    };
    const auto runFloorKernel = [&](FloorKernel kernel) {
        kernel(floorKernelWork, floorKernelSums.data());
        benchmark::DoNotOptimize(floorKernelSums.data());
        benchmark::ClobberMemory();
    };
    for (auto _ : state) {
        keep(fastest.vector, [&] { RenderInARow(positions, buffers, OnPath(Fastest)); });
        keep(fastest.limit, [&] { runLimit(limit); });
        keep(fastest.floorKernel, [&] { runFloorKernel(floorKernel); });
        for (int s = 0; s < MeasuredStepCount; ++s) {
            keep(fastest.without[s], [&] { RenderInARow(positions, buffers, Without(MeasuredSteps[s].step)); });
        }
        keep(fastest.avx2Only, [&] { RenderInARow(positions, buffers, OnPath(Avx2Only)); });
        keep(fastest.avx2Limit, [&] { runLimit(avx2Limit); });
        keep(fastest.avx2FloorKernel, [&] { runFloorKernel(avx2FloorKernel); });
        keep(fastest.exact, [&] { RenderInARow(positions, buffers, OnPath(RenderPath::Exact)); });
        keep(fastest.floor, [&] { SumSoundingSamples(work, sums); });
        keep(fastest.plain, [&] { RenderInARow(positions, buffers, ReferenceRender); });
        ++fastest.rounds;
    }
    state.counters["vector_us"] = fastest.vector;
    state.counters["limit_us"] = fastest.limit;
    state.counters["vector/limit"] = fastest.vector / fastest.limit;
    state.counters["exact/floor"] = fastest.exact / fastest.floor;
    Interleaved = fastest;
}

void BM_LimitKernel(benchmark::State& state) {
    const RenderPath path = state.range(0) == 0 ? Fastest : Avx2Only;
    const LimitKernel kernel = LimitKernelOf(path);
    if (kernel == nullptr) {
        state.SkipWithError("this CPU runs no vector path");
        return;
    }
    const LimitWork work = LimitWorkOf(Positions(AllThree));
    std::vector<double> sums = SumBuffer(work.sampleCount);
    state.SetLabel(RenderPathName(path));
    for (auto _ : state) {
        kernel(work, sums.data());
        benchmark::DoNotOptimize(sums.data());
        benchmark::ClobberMemory();
    }
}

// What each measured step costs: the vector path whole less the vector path
// without it, against the limit kernel.
void PrintStepCosts(const FastestRounds& f) {
    std::printf("each step of the vector kernel (%s): the kernel whole less the kernel without it\n",
                RenderPathName(Fastest));
    std::printf("  %-24s %8s %8s %12s %8s\n", "without", "us", "x limit", "step's cost", "x limit");
    std::printf("  %-24s %8.1f %8.2f\n", "(nothing)", f.vector, f.vector / f.limit);
    for (int s = 0; s < MeasuredStepCount; ++s) {
        const double cost = f.vector - f.without[s];
        std::printf("  %-24s %8.1f %8.2f %12.1f %8.2f\n", MeasuredSteps[s].name, f.without[s], f.without[s] / f.limit,
                    cost, cost / f.limit);
    }
}

void BM_WriteThreeWaveFiles(benchmark::State& state) {
    const ScratchDirectory scratch;
    const BoundPhaseTable phases;
    for (auto _ : state) {
        for (int k = 0; k < BuiltInInstrumentCount; ++k) {
            if (WriteInstrumentWave(Instruments[k], SoundFileNames[k]) != 1) {
                state.SkipWithError("a WAVE file could not be written");
                return;
            }
        }
    }
}

BENCHMARK(BM_VectorRender)->DenseRange(0, AllThree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactRender)->DenseRange(0, AllThree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor)->DenseRange(0, AllThree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRender)->Arg(AllThree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LimitKernel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteThreeWaveFiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllThreeInterleaved)->MinTime(3.0)->Unit(benchmark::kMillisecond);

// That Csound's score is the same sound: each instrument alone from phase 0,
// written to a file by Csound, against ours.
void PrintLikeness() {
    for (const int ksmps : {1, 22}) {
        std::printf("same sound? csound ksmps=%d against the exact path, each alone from phase 0:\n", ksmps);
        for (int k = 0; k < BuiltInInstrumentCount; ++k) {
            std::vector<uint8_t> ours(static_cast<size_t>(WaveSampleCount(Instruments[k].duration)));
            double phases[PhaseTableSize] = {};
            RenderOnPath(RenderPath::Exact, Instruments[k], ours.data(), static_cast<int32_t>(ours.size()), phases);
            const std::vector<float> theirs = RenderWithCsound(Instruments, BuiltInInstrumentCount, k, ksmps);
            if (theirs.empty()) {
                std::printf("  %s: csound wrote no samples\n", SoundFileNames[k]);
                continue;
            }
            const SoundLikeness likeness = CompareSounds(ours, theirs);
            std::printf(
                "  %s: %zu samples against %zu; 10 ms frames louder than -40 dB within %.2f dB; %d of the %d "
                "strongest spectrum peaks shared\n",
                SoundFileNames[k], likeness.ourSamples, likeness.theirSamples, likeness.worstFrameDb,
                likeness.peaksShared, ComparedPeaks);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (Interleaved.rounds > 0) {
        const FastestRounds& f = Interleaved;
        std::printf(
            "fastest of %lld interleaved rounds, all three: vector (%s) %.0f us, AVX2 only (%s) %.0f us, "
            "exact %.0f us, floor %.0f us, plain %.0f us\n",
            static_cast<long long>(f.rounds), RenderPathName(Fastest), f.vector, RenderPathName(Avx2Only), f.avx2Only,
            f.exact, f.floor, f.plain);
        std::printf("limit kernel (%s) %.1f us, for AVX2 %.1f us; its sums within %.1e of sin()'s, of the largest\n",
                    RenderPathName(Fastest), f.limit, f.avx2Limit,
                    LimitKernelMiss(LimitKernelOf(Fastest), Positions(AllThree)));
        std::printf(
            "vector / limit kernel: %.2f (goal at most 2.0); AVX2 only / AVX2 limit kernel: %.2f (goal at most 2.5)\n",
            f.vector / f.limit, f.avx2Only / f.avx2Limit);
        std::printf(
            "floor kernel (%s: exact phase chains, sines, weights, transposes, sums in partial order; nothing "
            "else) %.1f us = %.2f x limit; for AVX2 %.1f us = %.2f x its limit; vector / floor kernel %.2f\n",
            RenderPathName(Fastest), f.floorKernel, f.floorKernel / f.limit, f.avx2FloorKernel,
            f.avx2FloorKernel / f.avx2Limit, f.vector / f.floorKernel);
        const int lanes = KernelsOf(Fastest).lanes;
        const FloorKernelWork floorWork = FloorKernelWorkOf(Positions(AllThree));
        std::printf("floor kernel's sums within %.1e of sin()'s, of the largest\n",
                    FloorKernelMiss(KernelsOf(Fastest).floor, floorWork, lanes));
        const int64_t floorSines = FloorKernelSines(floorWork, lanes);
        const int64_t limitSines = LimitKernelSines(LimitWorkOf(Positions(AllThree)), lanes);
        std::printf(
            "vector sines of %d lanes: floor kernel %lld, limit kernel %lld (%.2f x); at the limit kernel's time "
            "for each, the floor kernel's take %.1f us = %.2f x limit\n",
            lanes, static_cast<long long>(floorSines), static_cast<long long>(limitSines),
            static_cast<double>(floorSines) / static_cast<double>(limitSines),
            f.limit * static_cast<double>(floorSines) / static_cast<double>(limitSines),
            static_cast<double>(floorSines) / static_cast<double>(limitSines));
        std::printf("exact / floor: %.3f (goal at most 1.15)\n", f.exact / f.floor);
        PrintStepCosts(f);
        std::printf("vector / exact: %.3f, vector / floor: %.3f, AVX2 only / exact: %.3f\n", f.vector / f.exact,
                    f.vector / f.floor, f.avx2Only / f.exact);
        std::printf("plain renderer / exact: %.2f\n", f.plain / f.exact);
        const CsoundTimes csound = MeasureCsound(Instruments, BuiltInInstrumentCount);
        if (!csound.ran) {
            std::printf("csound: %s\n", csound.why.c_str());
        } else {
            std::printf("csound, synthesis of the three (best of %d rounds): ksmps=1 %.0f us, ksmps=22 %.0f us\n",
                        csound.rounds, csound.ksmps1, csound.ksmps22);
            std::printf(
                "vector / csound ksmps=22: %.3f (goal at most 1/6 = 0.167); AVX2 only: %.3f (goal at most "
                "0.25)\n",
                f.vector / csound.ksmps22, f.avx2Only / csound.ksmps22);
            std::printf("vector / csound ksmps=1: %.3f; exact / csound ksmps=22: %.3f, ksmps=1: %.3f\n",
                        f.vector / csound.ksmps1, f.exact / csound.ksmps22, f.exact / csound.ksmps1);
            PrintLikeness();
        }
    }
    benchmark::Shutdown();
    return 0;
}
