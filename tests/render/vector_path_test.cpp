// The vector path against the exact one: the same bytes and phases on
// generated tables and from awkward phases, the exact path where the CPU
// lacks the vector units, the guard shown to matter with a sine made
// wrong, and the margin that keeps libm's last bits from the built-in bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "render/instrument.h"
#include "render/render_testing.h"
#include "render/renderer.h"
#include "tests/render/new_run.h"
#include "tests/support/reference_renderer.h"
#include "tests/render/render_check.h"
#include "tests/render/test_instrument.h"
#include "wavefile/wave_writer.h"

namespace {

// The vector paths this CPU runs, fastest first.
std::vector<RenderPath> VectorPaths() {
    std::vector<RenderPath> paths = RunnablePaths();
    paths.erase(std::remove(paths.begin(), paths.end(), RenderPath::Exact), paths.end());
    return paths;
}

// Runs check on each vector path this CPU runs, under the path's name; skips
// the test where it runs none.
template <typename Check>
void OnEachVectorPath(Check check) {
    const std::vector<RenderPath> paths = VectorPaths();
    if (paths.empty()) {
        GTEST_SKIP() << "this CPU runs no vector path";
    }
    for (const RenderPath path : paths) {
        SCOPED_TRACE(RenderPathName(path));
        check(path);
    }
}

// Renders on both paths from the same phases; success when the bytes and the
// phases left are the same.
::testing::AssertionResult SameOnBothPaths(RenderPath path, Instrument instrument, int32_t count,
                                           double (&vectorPhases)[PhaseTableSize],
                                           double (&exactPhases)[PhaseTableSize]) {
    std::vector<uint8_t> vector(static_cast<size_t>(count));
    std::vector<uint8_t> exact(static_cast<size_t>(count));
    RenderOnPath(path, instrument, vector.data(), count, vectorPhases);
    RenderOnPath(RenderPath::Exact, instrument, exact.data(), count, exactPhases);
    return SameBytesAndPhases(exact, vector, exactPhases, vectorPhases);
}

TEST(VectorPath, MatchesTheExactPathOnGeneratedTablesRenderedAsOneRun) {
    OnEachVectorPath([&](RenderPath path) {
        PhaseTable vectorTable;
        PhaseTable exactTable;
        for (uint32_t seed = 20000; seed < 20400; ++seed) {
            const TestInstrument made = GenerateInstrument(seed);
            const int32_t count = WaveSampleCount(made.instrument.duration) + static_cast<int32_t>(seed % 3) * 17;
            ASSERT_TRUE(SameOnBothPaths(path, made.instrument, count, vectorTable.phases, exactTable.phases))
                << "seed " << seed;
        }
    });
}

TEST(VectorPath, MatchesTheExactPathFromAwkwardPhases) {
    OnEachVectorPath([&](RenderPath path) {
        // Wrap edges, negative and tiny phases, and phases too large for the
        // vector sine, which those stretches leave to sin().
        const double starts[] = {0.0,  std::nextafter(TwoPi, 0.0), TwoPi, 6.283183, 1e-300, -2.5, -0.0,
                                 20.0, VectorPhaseLimit,           2e5,   -3e6,     1e300};
        for (uint32_t seed = 4000; seed < 4060; ++seed) {
            const TestInstrument made = GenerateInstrument(seed);
            double vectorPhases[PhaseTableSize];
            double exactPhases[PhaseTableSize];
            for (int k = 0; k < PhaseTableSize; ++k) {
                vectorPhases[k] = exactPhases[k] = starts[(seed + 5 * k) % std::size(starts)];
            }
            EXPECT_TRUE(SameOnBothPaths(path, made.instrument, WaveSampleCount(made.instrument.duration), vectorPhases,
                                        exactPhases))
                << "seed " << seed;
        }
    });
}

// An envelope whose points go anywhere, as a table may have them: times out of
// order, repeated, far apart (a span past 16 bits, which EnvelopeValue's
// arithmetic wraps) and negative, so that a scan may find nothing before the
// last segment, or a segment past the one it starts at; values 0 in runs,
// some negative. A repeated time makes a span of 0, whose 0 / 0 makes any
// value not 0 NaN; a frequency's would make every later phase NaN, which no
// comparison of phases can pass, so there both values are 0. Over a render of
// a few stretches, its segments change within a stretch and across one.
std::vector<EnvelopePoint> WildEnvelope(std::mt19937& engine, int16_t high, bool frequency) {
    const auto between = [&](int low, int top) {
        return low + static_cast<int>(engine() % static_cast<uint32_t>(top - low + 1));
    };
    std::vector<EnvelopePoint> points;
    const int count = between(0, 9);
    auto time = static_cast<int16_t>(between(-3, 20));
    for (int j = 0; j < count; ++j) {
        switch (between(0, 9)) {
        case 0:
            break;  // the time again
        case 1:
            time = static_cast<int16_t>(between(-5, 120));  // anywhere in the render, also back
            break;
        case 2:
            time = static_cast<int16_t>(between(0, 1) == 0 ? -32000 : 32000);  // a span past 16 bits
            break;
        default:
            time = static_cast<int16_t>(std::min(time + between(1, 30), 32767));
        }
        auto value = static_cast<int16_t>(between(0, 3) == 0 ? 0 : between(-high / 8, high));
        if (frequency && j > 0 && points.back().time == time) {
            points.back().value = value = 0;
        }
        points.push_back({time, value});
    }
    return points;
}

TEST(VectorPath, MatchesTheExactPathOnEnvelopesThatGoAnywhere) {
    OnEachVectorPath([&](RenderPath path) {
        PhaseTable vectorTable;
        PhaseTable exactTable;
        for (uint32_t seed = 0; seed < 300; ++seed) {
            std::mt19937 engine(seed);
            std::vector<PartialEnvelopes> partials(1 + engine() % 20);
            for (PartialEnvelopes& partial : partials) {
                partial.amplitude = WildEnvelope(engine, 400, false);
                partial.frequency = WildEnvelope(engine, 3000, true);
            }
            const TestInstrument made = MakeInstrument(100, std::move(partials));
            ASSERT_TRUE(
                SameOnBothPaths(path, made.instrument, WaveSampleCount(110), vectorTable.phases, exactTable.phases))
                << "seed " << seed;
        }
    });
}

TEST(VectorPath, MatchesTheExactPathWhereTheTimeFalls) {
    // Past sample 722,534 the time wraps to -32768, and every scan starts over.
    OnEachVectorPath([&](RenderPath path) {
        std::mt19937 engine(7);
        std::vector<PartialEnvelopes> partials;
        for (int k = 0; k < 11; ++k) {
            std::vector<EnvelopePoint> amplitude = WildEnvelope(engine, 400, false);
            amplitude.insert(amplitude.begin(), {{-32768, 200}, {-32760, 300}});
            amplitude.push_back({32767, 100});
            partials.push_back({amplitude, WildEnvelope(engine, 2000, true)});
        }
        const TestInstrument made = MakeInstrument(32767, std::move(partials));
        PhaseTable vectorTable;
        PhaseTable exactTable;
        EXPECT_TRUE(SameOnBothPaths(path, made.instrument, 723'400, vectorTable.phases, exactTable.phases));
    });
}

TEST(VectorPath, ASilentPartialWhosePhaseIsNaNAddsNothing) {
    // Partial 1's frequency has a span of 0 between two values: 0 / 0 makes
    // its step, and so its phase, NaN. It never sounds, so the exact path
    // leaves it out of every sum; sin(NaN) times 0 must not reach a byte.
    OnEachVectorPath([&](RenderPath path) {
        const TestInstrument made = MakeInstrument(200, {{{{0, 0}, {100, 300}, {200, 0}}, {{0, 440}, {200, 440}}},
                                                         {{{0, 0}, {200, 0}}, {{26, 1000}, {26, 2000}}}});
        const int32_t count = WaveSampleCount(200);
        double vectorPhases[PhaseTableSize] = {};
        double exactPhases[PhaseTableSize] = {};
        std::vector<uint8_t> vector(static_cast<size_t>(count));
        std::vector<uint8_t> exact(static_cast<size_t>(count));
        RenderOnPath(path, made.instrument, vector.data(), count, vectorPhases);
        RenderOnPath(RenderPath::Exact, made.instrument, exact.data(), count, exactPhases);
        EXPECT_TRUE(SameBytes(exact, vector));
        EXPECT_EQ(vectorPhases[0], exactPhases[0]);
        EXPECT_TRUE(std::isnan(vectorPhases[1]) && std::isnan(exactPhases[1]));
    });
}

TEST(VectorPath, NegativeFrequenciesRunPhasesPastTheVectorRange) {
    // Below 0 Hz a phase never wraps; at -6,000 Hz it passes the vector
    // limit after about 58,000 samples, and the rest is left to sin().
    OnEachVectorPath([&](RenderPath path) {
        const TestInstrument made =
            MakeInstrument(6000, {{{{1, 0}, {100, 300}, {6000, 200}}, {{1, -6000}, {6000, -6000}}},
                                  {{{1, 0}, {50, 100}, {6000, 50}}, {{1, 700}, {6000, 900}}}});
        PhaseTable vectorTable;
        PhaseTable exactTable;
        EXPECT_TRUE(SameOnBothPaths(path, made.instrument, 132000, vectorTable.phases, exactTable.phases));
        EXPECT_LT(exactTable.phases[0], -VectorPhaseLimit);
    });
}

TEST(VectorPath, ACpuWithoutTheVectorUnitsGetsTheExactPath) {
    EXPECT_EQ(FastestPath(VectorUnits{}), RenderPath::Exact);
    EXPECT_EQ(FastestPath(VectorUnits{.avx2 = true, .fma = false}), RenderPath::Exact) << "AVX2 without FMA";
    EXPECT_EQ(FastestPath(VectorUnits{.avx2 = false, .fma = true}), RenderPath::Exact) << "FMA without AVX2";
#if defined(__x86_64__)
    EXPECT_EQ(FastestPath(VectorUnits{.avx2 = true, .fma = true}), RenderPath::Avx2);
    EXPECT_EQ(FastestPath(VectorUnits{.avx2 = true, .fma = true, .avx512 = true}), RenderPath::Avx512);
#elif defined(__aarch64__)
    EXPECT_EQ(FastestPath(VectorUnits{.advSimd = true}), RenderPath::AdvSimd);
#endif
    // What the fallback renders is the plain renderer's, bytes and phases.
    const TestInstrument made = GenerateInstrument(9);
    const int32_t count = WaveSampleCount(made.instrument.duration);
    PhaseTable table;
    double referencePhases[PhaseTableSize] = {};
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    std::vector<uint8_t> expected(static_cast<size_t>(count));
    RenderOnPath(FastestPath(VectorUnits{}), made.instrument, bytes.data(), count, table.phases);
    ReferenceRender(made.instrument, expected.data(), count, referencePhases);
    EXPECT_TRUE(SameBytes(expected, bytes));
    EXPECT_TRUE(std::equal(referencePhases, referencePhases + PhaseTableSize, table.phases));
}

TEST(VectorPath, APathWithoutAKernelInThisProgramIsAnError) {
    // Not the exact path in its place: a caller asking for it would measure
    // or check the wrong thing.
#if defined(__aarch64__)
    const RenderPath missing = RenderPath::Avx512;
#else
    const RenderPath missing = RenderPath::AdvSimd;
#endif
    const TestInstrument made = GenerateInstrument(11);
    double phases[PhaseTableSize] = {0.5};
    std::vector<uint8_t> bytes(64, 1);
    EXPECT_THROW(RenderOnPath(missing, made.instrument, bytes.data(), 64, phases), std::invalid_argument);
    EXPECT_THROW(PathSine(missing), std::invalid_argument);
    EXPECT_EQ(bytes, std::vector<uint8_t>(64, 1));
    EXPECT_EQ(phases[0], 0.5);
}

// A vector sine 1e-6 below sin(): a hundred times the largest error a vector
// path's sine is documented to have, and declared as its error, as a sine's
// bound must be.
constexpr double WrongSineError = 1e-6;
void WrongSine(const double* phases, double* sines, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        sines[i] = std::sin(phases[i]) - WrongSineError;
    }
}

// The exact path's value of a sample whose one term is sin(phase) * 445 over
// a peak sum of 445.
double ValueAt(double phase) {
    const double sum = 0.0 + std::sin(phase) * 445.0;
    return 127.0 * (1.0 + sum / 445);
}

TEST(VectorPath, TheGuardTakesSamplesNearATruncationPointExactly) {
    OnEachVectorPath([&](RenderPath path) {
        // A phase whose value lies just above 200: held at 0 Hz with the
        // amplitude at its peak from t = 0, every sample has it.
        double phase = std::asin(200.0 / 127.0 - 1.0);
        while (ValueAt(phase) >= 200.0) {
            phase = std::nextafter(phase, 0.0);
        }
        while (ValueAt(phase) < 200.0) {
            phase = std::nextafter(phase, 1.0);
        }
        ASSERT_LT(ValueAt(phase) - 200.0, 1e-12);
        const TestInstrument made = MakeInstrument(1, {{{{0, 445}, {1, 445}}, {{0, 0}, {1, 0}}}});
        const int32_t count = 45;

        const auto render = [&](const BlockSine* sine, Guard guard) {
            double phases[PhaseTableSize] = {phase};
            std::vector<uint8_t> bytes(count);
            if (sine == nullptr) {
                RenderOnPath(RenderPath::Exact, made.instrument, bytes.data(), count, phases);
            } else {
                RenderWithBlockSine(path, *sine, guard, made.instrument, bytes.data(), count, phases);
            }
            return bytes;
        };
        const BlockSine wrong{WrongSine, WrongSineError};
        const BlockSine real = PathSine(path);
        const std::vector<uint8_t> exact = render(nullptr, Guard::On);
        ASSERT_EQ(exact, std::vector<uint8_t>(count, 200));
        EXPECT_EQ(render(&wrong, Guard::Off), std::vector<uint8_t>(count, 199))
            << "unguarded, the wrong sine flips them";
        EXPECT_EQ(render(&wrong, Guard::On), exact) << "guarded, they are taken with sin()";
        EXPECT_EQ(render(&real, Guard::On), exact);
    });
}

TEST(VectorPath, GuardedAWrongSineStillGivesTheExactBytesOnGeneratedTables) {
    OnEachVectorPath([&](RenderPath path) {
        const BlockSine wrong{WrongSine, WrongSineError};
        PhaseTable vectorTable;
        PhaseTable exactTable;
        for (uint32_t seed = 30000; seed < 30060; ++seed) {
            const TestInstrument made = GenerateInstrument(seed);
            const int32_t count = WaveSampleCount(made.instrument.duration);
            std::vector<uint8_t> vector(static_cast<size_t>(count));
            std::vector<uint8_t> exact(static_cast<size_t>(count));
            RenderWithBlockSine(path, wrong, Guard::On, made.instrument, vector.data(), count, vectorTable.phases);
            RenderOnPath(RenderPath::Exact, made.instrument, exact.data(), count, exactTable.phases);
            ASSERT_TRUE(SameBytes(exact, vector)) << "seed " << seed;
        }
    });
}

TEST(VectorPath, ItsSineStaysWithinItsDeclaredErrorOfSin) {
    // Where the guard's reckoning starts: a sine off by more than it says
    // could flip bytes unseen. Dense over the phases a render has, and the
    // awkward ones up to the limit: beside each multiple of pi / 2, where the
    // reduction turns over, and far out, where it loses the most.
    OnEachVectorPath([&](RenderPath path) {
        const BlockSine sine = PathSine(path);
        std::vector<double> phases;
        constexpr int Dense = 1 << 20;
        for (int i = 0; i < Dense; ++i) {
            phases.push_back(-TwoPi + 2.0 * TwoPi * i / Dense);
        }
        for (double quarter = -VectorPhaseLimit; quarter <= VectorPhaseLimit; quarter += 997 * M_PI_2) {
            const double turn = std::nearbyint(quarter / M_PI_2) * M_PI_2;
            for (double phase = turn, below = turn, n = 0; n < 4; ++n) {
                phases.push_back(phase = std::nextafter(phase, HUGE_VAL));
                phases.push_back(below = std::nextafter(below, -HUGE_VAL));
            }
            phases.push_back(turn + M_PI_4);
        }
        phases.insert(phases.end(), {0.0, -0.0, 1e-300, M_PI, -M_PI, TwoPi, VectorPhaseLimit, -VectorPhaseLimit});
        phases.resize((phases.size() + 3) / 4 * 4, 1.0);
        std::vector<double> sines(phases.size());
        sine.compute(phases.data(), sines.data(), static_cast<int32_t>(phases.size()));
        double worst = 0.0;
        double worstPhase = 0.0;
        for (size_t i = 0; i < phases.size(); ++i) {
            const double error = std::abs(sines[i] - std::sin(phases[i]));
            if (!(error <= worst)) {
                worst = error;
                worstPhase = phases[i];
            }
        }
        EXPECT_LE(worst, sine.maxError) << "at phase " << worstPhase;
        RecordProperty("worst", ::testing::PrintToString(worst));
    });
}

TEST(BuiltInMargin, NoSampleLiesWithinAMillionthOfATruncationPointInAnyOrder) {
    // What makes the built-in bytes independent of libm's last bits.
    double closest = 1.0;
    for (const std::vector<int>& order : RenderOrders()) {
        PhaseTable table;
        for (const int k : order) {
            const Instrument instrument = Instruments[k];
            for (const double v : ReferenceValues(instrument, WaveSampleCount(instrument.duration), table.phases)) {
                if (!std::isnan(v)) {
                    closest = std::min(closest, std::abs(v - std::nearbyint(v)));
                }
            }
        }
    }
    EXPECT_GT(closest, 1e-6);
    RecordProperty("closest", std::to_string(closest));
}

}  // namespace
