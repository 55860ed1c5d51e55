// The renderer against the plain renderer on generated tables, and the
// behaviours that follow from the algorithm: the oscillator step and its wrap,
// phases carried from render to render, the silent start, the output range,
// the decaying tail and silence for a zero peak sum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "render/renderer.h"
#include "render/synthesis_steps.h"
#include "tests/render/new_run.h"
#include "tests/support/reference_renderer.h"
#include "tests/render/render_check.h"
#include "tests/render/test_instrument.h"
#include "wavefile/wave_writer.h"

namespace {

// 6.28318 / 22050 radians, the step of one hertz.
constexpr double StepPerHertz = 0.00028495147392290247;

// The sample count a test uses for a generated instrument: mostly the stored
// count, sometimes 40 samples more (reaching t = duration and beyond) or an
// odd count.
int32_t CountFor(const Instrument& instrument, uint32_t seed) {
    const int32_t stored = WaveSampleCount(instrument.duration);
    // Of four consecutive seeds, one takes 40 samples more, one takes one sample fewer and two
    // keep the stored count; seeds 77, 78 and 79 give stored - 1, stored and stored.
    switch (seed % 4) {
    case 0:
        return stored + 40;  // reaches t = duration and beyond
    case 1:
        return stored - 1;  // odd
    default:
        return stored;
    }
}

// Generated instruments with the given seeds, their values and sample counts.
struct GeneratedSet {
    // Owns the envelopes and records that the entries of instruments point into, so it must
    // outlive any render of them.
    std::vector<TestInstrument> owned;
    std::vector<Instrument> instruments;
    // counts[i] goes with instruments[i] and owned[i]; the constructor appends to all three
    // together.
    std::vector<int32_t> counts;

    explicit GeneratedSet(const std::vector<uint32_t>& seeds) {
        for (const uint32_t seed : seeds) {
            // Growing owned moves the TestInstruments already in it. A moved vector keeps its heap
            // array, so the pointers copied into instruments stay valid.
            owned.push_back(GenerateInstrument(seed));
            instruments.push_back(owned.back().instrument);
            counts.push_back(CountFor(owned.back().instrument, seed));
        }
    }
};

// Consecutive seeds from first on: Seeds(1001, 50) gives 1001 to 1050, and a count of 0 gives an
// empty list.
std::vector<uint32_t> Seeds(uint32_t first, uint32_t count) {
    std::vector<uint32_t> seeds;
    for (uint32_t i = 0; i < count; ++i) {
        seeds.push_back(first + i);
    }
    return seeds;
}

// One partial's envelopes from (time, value) lists.
PartialEnvelopes Envelopes(std::vector<EnvelopePoint> amplitude, std::vector<EnvelopePoint> frequency) {
    return {std::move(amplitude), std::move(frequency)};
}

// Compares with EXPECT_EQ, not within a tolerance: phases carry over from sample to sample and
// render to render, so a difference in the last bit would not stay small by itself.
TEST(NextPartialSample, ReturnsTheSineOnEntryThenStepsAndWrapsOnce) {
    // The expected phases below are built from the literal step and from TwoPi, so both constants
    // are pinned first; a changed constant then fails here rather than as a puzzling case.
    ASSERT_EQ(PhaseStepPerHertz, StepPerHertz);
    ASSERT_EQ(TwoPi, 6.28318);
    struct Case {
        const char* what;
        double phase;
        double frequency;
        double phaseAfter;
    };
    // At 3000 Hz from phase 6.0 the step is about 0.85485; 6.85485 reaches the wrap point, and one
    // subtraction of 6.28318 leaves about 0.57167. Below 22050 Hz a step is shorter than 6.28318,
    // so from a wrapped phase one subtraction is enough; from 20.0 it is not, and 13.71682
    // remains.
    const Case cases[] = {
        {"one hertz steps by 6.28318 / 22050", 0.0, 1.0, StepPerHertz},
        {"0 Hz holds the phase", 1.25, 0.0, 1.25},
        {"a step below two pi does not wrap", 1.0, 1000.0, 1.0 + 1000.0 * StepPerHertz},
        {"just below 6.28318 stays", std::nextafter(TwoPi, 0.0), 0.0, std::nextafter(TwoPi, 0.0)},
        {"exactly 6.28318 wraps to 0", TwoPi, 0.0, 0.0},
        {"the wrap point is 6.28318, not full two pi", 6.283183, 0.0, 6.283183 - TwoPi},
        {"a step across the wrap subtracts once", 6.0, 3000.0, (6.0 + 3000.0 * StepPerHertz) - TwoPi},
        {"one subtraction even when more would fit", 20.0, 0.0, 20.0 - TwoPi},
        {"the highest frequency below the rate", 6.0, 22049.0, (6.0 + 22049.0 * StepPerHertz) - TwoPi},
    };
    for (const Case& c : cases) {
        double phase = c.phase;
        // The sine is that of the phase before the step. The call moves phase through its
        // reference, so the expected value is taken from c.phase, and the phase is checked after
        // the call.
        EXPECT_EQ(NextPartialSample(c.frequency, phase), std::sin(c.phase)) << c.what;
        EXPECT_EQ(phase, c.phaseAfter) << c.what;
    }
}

TEST(RenderInstrument, MatchesThePlainRendererOnGeneratedTables) {
    for (uint32_t run = 0; run < 4; ++run) {
        // Fifty instruments share one phase table, so each render after the first starts from what
        // its predecessors left. A failure in run 2, render 5 is seed 2006, but rendering that
        // seed alone starts from other phases.
        const GeneratedSet set(Seeds(1000 * run + 1, 50));
        const auto actual = RenderInNewRun(set.instruments, set.counts);
        const auto expected = ReferenceRun(set.instruments, set.counts);
        // Stops here on a missing buffer, since the loop below indexes actual by the size of
        // expected.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(SameBytes(expected[i], actual[i])) << "run " << run << ", render " << i;
            EXPECT_TRUE(SilentStartAndNo255(actual[i])) << "run " << run << ", render " << i;
        }
    }
}

TEST(RenderInstrument, EveryOrderMatchesThePlainRendererOnEveryPath) {
    // EveryOrderMatchesPlainRenderer takes exactly three instruments, hence three seeds.
    const GeneratedSet set(Seeds(77, 3));
    for (const RenderPath path : RunnablePaths()) {
        EXPECT_TRUE(EveryOrderMatchesPlainRenderer(set.instruments, set.counts, path)) << RenderPathName(path);
    }
}

// Four runs with new tables tell carried phases from a plain restart: the same instrument must
// differ when something was rendered before it in its run, and agree when nothing was.
TEST(RenderInstrument, CarriesEachPhaseIntoTheNextRender) {
    const GeneratedSet set(Seeds(500, 2));
    const Instrument first = set.instruments[0];
    const Instrument second = set.instruments[1];
    const auto both = RenderInNewRun({first, second}, {set.counts[0], set.counts[1]});
    const auto secondAlone = RenderInNewRun({second}, {set.counts[1]});
    // Rendered after two other runs, so its equality with both[0] also shows that no phases leak
    // from one run into the next.
    const auto firstAlone = RenderInNewRun({first}, {set.counts[0]});
    const auto firstTwice = RenderInNewRun({first, first}, {set.counts[0], set.counts[0]});

    EXPECT_NE(both[1], secondAlone[0]) << "the second render must start where the first left off";
    EXPECT_EQ(both[0], firstAlone[0]) << "what is rendered first is the same in every run";
    EXPECT_EQ(firstTwice[0], firstAlone[0]);
    EXPECT_NE(firstTwice[1], firstTwice[0]) << "a repeat starts from the phases the first render left";
}

TEST(RenderInstrumentWithPhases, MatchesThePlainRendererFromAnyPhasesAndLeavesTheSamePhases) {
    // Values on both sides of the wrap point, exactly on it, and one so small that adding an
    // ordinary step absorbs it.
    const double wrapEdges[] = {0.0, std::nextafter(TwoPi, 0.0), TwoPi - 1e-9, TwoPi, 6.283183, 1e-300};
    for (uint32_t seed = 3000; seed < 3040; ++seed) {
        const TestInstrument made = GenerateInstrument(seed);
        const int32_t count = CountFor(made.instrument, seed);
        double phases[PhaseTableSize];
        for (int k = 0; k < PhaseTableSize; ++k) {
            // Slots alternate between wrap edges and spread-out phases, shifted by the seed. For
            // seed 3000, slot 0 takes edge 1500 % 6 = 0, slot 1 takes 0.37 * 93001 reduced to
            // about 3.676, and slot 2 takes edge 1501 % 6 = 1. Halving comes before the modulo
            // because even sums modulo 6 would reach only edges 0, 2 and 4.
            phases[k] = (seed + k) % 2 == 0 ? wrapEdges[(seed + k) / 2 % std::size(wrapEdges)]
                                            : std::fmod(0.37 * (seed * 31 + k), TwoPi);
        }
        EXPECT_TRUE(MatchesPlainRendererFrom(made.instrument, count, phases)) << "seed " << seed;
    }
}

// Two ways to supply phases are kept apart here: RenderInstrumentWithPhases works on the table it
// is passed, while RenderInstrument reads and updates the one bound by a PhaseTableBinding.
TEST(RenderInstrument, ContinuesFromTheBoundTableWhichOwnTablesLeaveAlone) {
    const TestInstrument made = GenerateInstrument(41);
    const int32_t count = WaveSampleCount(made.instrument.duration);
    PhaseTable run;
    for (int k = 0; k < PhaseTableSize; ++k)
        run.phases[k] = 0.25 * k;
    // Declared after run, so the binding ends before the table it refers to is destroyed.
    const PhaseTableBinding bound(run);
    // A copy of the starting phases, needed twice: to see that the first render left run alone,
    // and as the plain renderer's start, since run itself is moved by RenderInstrument.
    const PhaseTable runBefore = run;
    PhaseTable own;
    std::vector<uint8_t> scratch(static_cast<size_t>(count));
    RenderInstrumentWithPhases(made.instrument, scratch.data(), count, own.phases);
    EXPECT_TRUE(std::equal(runBefore.phases, runBefore.phases + PhaseTableSize, run.phases))
        << "a render into its own table moved the bound one";

    double expectedPhases[PhaseTableSize];
    std::copy(runBefore.phases, runBefore.phases + PhaseTableSize, expectedPhases);
    std::vector<uint8_t> expected(static_cast<size_t>(count));
    ReferenceRender(made.instrument, expected.data(), count, expectedPhases);
    std::vector<uint8_t> buffer(static_cast<size_t>(count));
    RenderInstrument(made.instrument, buffer.data(), count);
    EXPECT_TRUE(SameBytes(expected, buffer));
    EXPECT_TRUE(std::equal(expectedPhases, expectedPhases + PhaseTableSize, run.phases))
        << "the bound table holds the phases the render left";
}

// Bindings nest like scopes. Both tables start at zero and get the same instrument and count, so
// whichever table a render used must end with the same phases.
TEST(RenderInstrument, AnInnerBindingRendersFromItsTableAndTheOuterOneComesBack) {
    const TestInstrument made = GenerateInstrument(43);
    const int32_t count = WaveSampleCount(made.instrument.duration);
    std::vector<uint8_t> buffer(static_cast<size_t>(count));
    PhaseTable outer;
    const PhaseTableBinding boundOuter(outer);
    // Declared outside the inner scope so that it can still be inspected once its binding is gone.
    PhaseTable inner;
    {
        const PhaseTableBinding boundInner(inner);
        RenderInstrument(made.instrument, buffer.data(), count);
    }
    EXPECT_TRUE(std::all_of(outer.phases, outer.phases + PhaseTableSize, [](double p) { return p == 0.0; }))
        << "the inner render moved the outer table";
    // Taken before the next render, so the last check can tell whether that render still wrote to
    // inner.
    const PhaseTable afterInner = inner;
    RenderInstrument(made.instrument, buffer.data(), count);
    EXPECT_TRUE(std::equal(afterInner.phases, afterInner.phases + PhaseTableSize, outer.phases))
        << "after the inner scope the render continues the outer table, from the start as the inner one did";
    EXPECT_TRUE(std::equal(afterInner.phases, afterInner.phases + PhaseTableSize, inner.phases))
        << "the inner table is left alone once unbound";
}

// No binding outlives the test that made it, so none is in force here. The render runs in the
// child process of EXPECT_DEATH, and the text is matched against that child's error output.
// GoogleTest runs suites whose name ends in DeathTest ahead of the others.
TEST(RenderInstrumentDeathTest, WithNoTableBoundTheProcessAbortsSayingSo) {
    const TestInstrument made = GenerateInstrument(44);
    std::vector<uint8_t> buffer(64);
    EXPECT_DEATH(RenderInstrument(made.instrument, buffer.data(), 64), "no phase table is bound");
}

TEST(RenderInstrument, LeavesTheTableUnwritten) {
    const TestInstrument made = GenerateInstrument(42);
    const int32_t count = WaveSampleCount(made.instrument.duration);
    const std::vector<uint8_t> before = TableBytes(made.instrument);
    std::vector<uint8_t> buffer(static_cast<size_t>(count));
    PhaseTable run;
    const PhaseTableBinding bound(run);
    RenderInstrument(made.instrument, buffer.data(), count);
    // The second render starts from the phases the first one left, so the table is also checked
    // after a render that does not begin at zero.
    RenderInstrument(made.instrument, buffer.data(), count);
    EXPECT_EQ(before, TableBytes(made.instrument));
    PhaseTable table;
    for (const RenderPath path : RunnablePaths()) {
        // The table is shared by the paths, so each path after the first continues from the phases
        // of the one before.
        RenderOnPath(path, made.instrument, buffer.data(), count, table.phases);
        EXPECT_EQ(before, TableBytes(made.instrument)) << RenderPathName(path);
    }
}

// Renders the same two sounding partials without a silent one, then with one before, between and
// after them; the four buffers must agree.
TEST(RenderInstrument, SilentPartialsChangeNoByteWhereverTheyStand) {
    // Partial index decides the phase slot, so the silent partial is placed
    // with its starting phase at 4.0 rad (sin < 0, so sin * 0.0 is -0.0).
    const std::vector<EnvelopePoint> sounding = {{1, 0}, {30, 300}, {80, 0}, {120, 250}, {200, 0}};
    // Its peak is 0, so it adds nothing to the peak sum either; that sum stays at 300 + 300 = 600
    // in each layout.
    const std::vector<EnvelopePoint> silent = {{1, 0}, {200, 0}};
    const std::vector<EnvelopePoint> tone = {{1, 440}, {200, 445}};
    // Holds 0 Hz up to 100 ms and reaches 900 Hz one millisecond later, so a partial using it
    // keeps its starting phase for half of the render.
    const std::vector<EnvelopePoint> hold = {{1, 0}, {2, 0}, {100, 0}, {101, 900}, {200, 900}};
    const int32_t count = WaveSampleCount(200);
    const std::vector<std::vector<PartialEnvelopes>> layouts = {
        {Envelopes(sounding, tone), Envelopes(sounding, hold)},
        {Envelopes(silent, tone), Envelopes(sounding, tone), Envelopes(sounding, hold)},
        {Envelopes(sounding, tone), Envelopes(silent, hold), Envelopes(sounding, hold)},
        {Envelopes(sounding, tone), Envelopes(sounding, hold), Envelopes(silent, tone)},
    };
    std::vector<std::vector<uint8_t>> rendered;
    for (size_t silentAt = 0; silentAt < layouts.size(); ++silentAt) {
        const TestInstrument made = MakeInstrument(200, layouts[silentAt]);
        double phases[PhaseTableSize] = {};
        // Layout 0 has no silent partial; in layout i it stands at index i - 1. Only its slot is
        // set, so the sounding partials start at phase 0 in each layout even though their slots
        // shift.
        if (silentAt > 0) {
            phases[silentAt - 1] = 4.0;
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(count));
        RenderInstrumentWithPhases(made.instrument, bytes.data(), count, phases);
        rendered.push_back(std::move(bytes));
    }
    for (size_t silentAt = 1; silentAt < rendered.size(); ++silentAt) {
        EXPECT_TRUE(SameBytes(rendered[0], rendered[silentAt])) << "silent partial at index " << silentAt - 1;
    }
}

// Floating-point addition is not associative, so summing partials in another order, as a
// vectorised loop might, can change a byte. The terms are chosen so that this shows.
TEST(RenderInstrumentWithPhases, SumsEachSampleInPartialOrder) {
    // Three held partials (0 Hz) whose terms were picked so that their sum,
    // taken in another order, rounds to a value on the other side of a whole
    // byte: 155 in partial order, 154 when summed from the last partial or
    // with the last two swapped.
    const double startPhases[3] = {2.2335283428235675, 4.7646219480711052, -1.0212619246455621};
    const int16_t amplitudes[3] = {300, 101, 44};
    std::vector<PartialEnvelopes> partials;
    double terms[3];
    for (int k = 0; k < 3; ++k) {
        // Equal values at 0 and 1 ms keep the amplitude at its peak and the frequency at 0 Hz from
        // the first sample, so each term stays sin(startPhases[k]) * amplitudes[k].
        partials.push_back(Envelopes({{0, amplitudes[k]}, {1, amplitudes[k]}}, {{0, 0}, {1, 0}}));
        terms[k] = std::sin(startPhases[k]) * amplitudes[k];
    }
    // The divisor is the peak sum, 300 + 101 + 44 = 445. A sum of 0 gives 127, and the boundary of
    // 155 lies at a sum of about 98.11, which is 445 * 28 / 127.
    const auto byteOf = [](double s) { return static_cast<uint8_t>(static_cast<int32_t>(127.0 * (1.0 + s / 445))); };
    // These check that sin() on this machine still puts the three orders on different sides of the
    // boundary; without that, the render below would pass in any order.
    ASSERT_EQ(byteOf(((0.0 + terms[0]) + terms[1]) + terms[2]), 155);
    ASSERT_EQ(byteOf(((0.0 + terms[2]) + terms[1]) + terms[0]), 154);
    ASSERT_EQ(byteOf(((0.0 + terms[0]) + terms[2]) + terms[1]), 154);

    const TestInstrument made = MakeInstrument(1, partials);
    double phases[PhaseTableSize] = {startPhases[0], startPhases[1], startPhases[2]};
    // Samples 0 to 22 are the ones at t = 0, since 22 * 1000 / 22050 is below 1 and 23 * 1000 /
    // 22050 is not.
    std::vector<uint8_t> bytes(23);
    RenderInstrumentWithPhases(made.instrument, bytes.data(), 23, phases);
    EXPECT_EQ(bytes, std::vector<uint8_t>(23, 155));
}

// Skipping a partial while its amplitude is 0 may save the sine but not the step. The comparison
// covers the phases left as well as the bytes, so a phase that stood still would show in either.
TEST(RenderInstrumentWithPhases, SilentPartialsKeepStepping) {
    // Silent from 20 to 150 ms at 1,000 Hz: the phase must have moved on when it sounds again.
    const TestInstrument made = MakeInstrument(
        250, {Envelopes({{1, 0}, {10, 200}, {20, 0}, {150, 0}, {160, 200}, {250, 0}}, {{1, 1000}, {250, 1000}})});
    const double start[PhaseTableSize] = {};
    EXPECT_TRUE(MatchesPlainRendererFrom(made.instrument, WaveSampleCount(250), start));
}

TEST(RenderInstrumentWithPhases, PhasesHoldAtTimeZeroAndMoveFromOneMillisecond) {
    const TestInstrument made =
        MakeInstrument(100, {Envelopes({{1, 0}, {50, 100}, {100, 0}}, {{1, 500}, {100, 500}}),
                             Envelopes({{1, 0}, {50, 100}, {100, 0}}, {{1, 0}, {2, 700}, {100, 700}})});
    double phases[PhaseTableSize] = {};
    std::vector<uint8_t> bytes(45);
    // These 23 samples all lie at t = 0, ahead of the first breakpoints at 1 ms.
    RenderInstrumentWithPhases(made.instrument, bytes.data(), 23, phases);
    EXPECT_EQ(phases[0], 0.0) << "no envelope has a value at t = 0";
    EXPECT_EQ(phases[1], 0.0);
    // Starts again at sample 0 with the phases still at 0: 23 samples at t = 0 hold them, then 22
    // at t = 1 ms step partial 0 by about 0.14248 each, to about 3.134. The amplitudes are still 0
    // at 1 ms, so the bytes stay 127.
    RenderInstrumentWithPhases(made.instrument, bytes.data(), 45, phases);
    EXPECT_GT(phases[0], 0.0) << "500 Hz at 1 ms moves the phase";
    EXPECT_EQ(phases[1], 0.0) << "0 Hz at 1 ms holds it";
    EXPECT_EQ(bytes, std::vector<uint8_t>(45, 127));
}

// The two ends of the output range: a sum equal to the peak sum of 745 gives 127 * (1 + 1) = 254,
// and its negative gives 127 * (1 - 1) = 0.
TEST(RenderInstrumentWithPhases, FullScaleSumsGive254And0) {
    // Amplitude at its peak from t = 0 and 0 Hz, so the phase stays where it is put.
    const TestInstrument made = MakeInstrument(
        10, {Envelopes({{0, 445}, {10, 445}}, {{0, 0}, {10, 0}}), Envelopes({{0, 300}, {10, 300}}, {{0, 0}, {10, 0}})});
    const double up = std::numbers::pi / 2;
    const double down = 3 * std::numbers::pi / 2;
    // The sine has to be exactly 1.0: a sum even slightly below the peak sum could be truncated to
    // 253.
    ASSERT_EQ(std::sin(up), 1.0);
    ASSERT_EQ(std::sin(down), -1.0);
    struct Case {
        double phase;
        uint8_t expected;
    };
    for (const Case c : {Case{up, 254}, Case{down, 0}}) {
        double phases[PhaseTableSize] = {c.phase, c.phase};
        std::vector<uint8_t> bytes(100);
        RenderInstrumentWithPhases(made.instrument, bytes.data(), 100, phases);
        EXPECT_EQ(bytes, std::vector<uint8_t>(100, c.expected)) << "phase " << c.phase;
    }
}

// In the last millisecond the fundamental's amplitude is about 80 / 123 = 0.65 against a peak sum
// of 305 + 317 = 622. That moves the value by at most about 0.13 around 127, and truncation turns
// the negative half into 126.
TEST(RenderInstrument, DecayingTailHolds126And127) {
    // A fundamental still faintly audible in its last millisecond.
    const TestInstrument made = MakeInstrument(
        360, {Envelopes({{1, 0}, {20, 305}, {237, 80}, {360, 0}}, {{1, 321}, {109, 310}, {360, 310}}),
              Envelopes({{1, 0}, {25, 317}, {222, 40}, {326, 0}, {360, 0}}, {{1, 0}, {3, 607}, {327, 0}, {360, 0}})});
    const int32_t count = WaveSampleCount(360);
    const std::vector<uint8_t> bytes = RenderInNewRun({made.instrument}, {count})[0];
    ASSERT_EQ(bytes.size(), 7938u);
    // The 22 samples at t = 359 ms, 7916 to 7937; the second partial has been silent since 326 ms.
    const std::vector<uint8_t> tail(bytes.end() - 22, bytes.end());
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](uint8_t b) { return b == 126 || b == 127; }));
    EXPECT_NE(std::find(tail.begin(), tail.end(), 126), tail.end());
}

// With a peak sum of 0 the usual scaling would be 0 / 0, so the mute buffer is checked against a
// constant 127. The voice rendered after it shows whether the phases went on stepping.
TEST(RenderInstrument, PeakSumOfZeroGivesSilenceAndStillStepsThePhases) {
    const TestInstrument mute = MakeInstrument(100, {Envelopes({{1, 0}, {100, 0}}, {{1, 300}, {100, 300}}),
                                                     Envelopes({{1, 0}, {100, 0}}, {{1, 0}, {100, 900}})});
    const TestInstrument voice = GenerateInstrument(7);
    const int32_t muteCount = WaveSampleCount(100);
    const int32_t voiceCount = WaveSampleCount(voice.instrument.duration);

    const auto actual = RenderInNewRun({mute.instrument, voice.instrument}, {muteCount, voiceCount});
    const auto expected = ReferenceRun({mute.instrument, voice.instrument}, {muteCount, voiceCount});
    EXPECT_EQ(actual[0], std::vector<uint8_t>(static_cast<size_t>(muteCount), 127));
    EXPECT_TRUE(SameBytes(expected[1], actual[1]));
    EXPECT_NE(actual[1], RenderInNewRun({voice.instrument}, {voiceCount})[0]) << "the silent render moved the phases";
}

TEST(RenderInstrumentWithPhases, FaintAndNegativeAmplitudesCountAsInThePlainRenderer) {
    struct Case {
        const char* what;
        TestInstrument made;
    };
    Case cases[] = {
        // Amplitude 1/31999 at 2 ms: only exact zeros may be skipped, and the
        // faint negative sums give 126.
        {"a faint partial", MakeInstrument(32000, {Envelopes({{1, 0}, {32000, 1}}, {{1, 700}, {32000, 700}})})},
        // Peaks are taken from 0 up, so an all-negative envelope adds nothing to the peak sum.
        {"a negative partial",
         MakeInstrument(200, {Envelopes({{1, 0}, {50, 200}, {200, 0}}, {{1, 300}, {200, 300}}),
                              Envelopes({{1, -5}, {100, -40}, {200, -1}}, {{1, 450}, {200, 450}})})},
    };
    // By reference, because a Case holds a TestInstrument, which cannot be copied.
    for (Case& c : cases) {
        const double start[PhaseTableSize] = {};
        EXPECT_TRUE(MatchesPlainRendererFrom(c.made.instrument, 4000, start)) << c.what;
        std::vector<uint8_t> bytes(4000);
        double phases[PhaseTableSize] = {};
        RenderInstrumentWithPhases(c.made.instrument, bytes.data(), 4000, phases);
        // For the faint partial this shows that it reached the bytes: at 1/31999 of the peak, a
        // negative sine gives a value just under 127, truncated to 126, whereas a skipped partial
        // would leave 127 throughout.
        EXPECT_NE(std::find(bytes.begin(), bytes.end(), 126), bytes.end()) << c.what;
    }
}

TEST(RenderInstrumentWithPhases, TimeWrapsAsA32BitProductKeptIn16Bits) {
    // Past sample 722,534 the time no longer fits 16 bits and turns negative;
    // past 2,147,483 the product n * 1000 no longer fits 32 bits.
    const TestInstrument made =
        MakeInstrument(32767, {Envelopes({{1, 0}, {16000, 400}, {32767, 0}}, {{1, 200}, {32767, 2000}}),
                               Envelopes({{-32768, 100}, {-1000, 300}, {-1, 0}}, {{-32768, 1500}, {-1, 1500}})});
    const double start[PhaseTableSize] = {};
    // Long enough to pass both wraps. The first partial's points lie at positive times and the
    // second's at negative ones, so there are breakpoints to look up on either side of the change
    // of sign.
    EXPECT_TRUE(MatchesPlainRendererFrom(made.instrument, 2'300'000, start));
}

// Stretches laid out one after another from start to start + count: each
// millisecond holds the samples of one time, SampleTime's, and ends where
// that time does, or after BlockCapacity samples, or at the count; it is
// marked where its time falls below the one before, across stretches too.
TEST(LayOutStretch, EachMillisecondHoldsTheSamplesOfItsTime) {
    struct Case {
        int32_t start;
        int32_t count;
        int maxMillis;
    };
    const Case cases[] = {
        {0, 4000, 16},         // from the first sample, ending mid-millisecond
        {7, 3000, 48},         // from within a millisecond
        {719'700, 1400, 40},   // from stretches laid out from times alone to ones found sample by sample
        {722'420, 400, 16},    // past the plain times, across the time's wrap
        {722'480, 400, 5},     // the time wraps to -32768
        {2'147'400, 300, 16},  // the product n * 1000 wraps
        {-300, 600, 16},       // negative sample numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // No time is below the smallest 16-bit value, so the first millisecond of a case cannot be
        // marked as a fall.
        int16_t previousTime = std::numeric_limits<int16_t>::min();
        // Has no increment: the body advances start by the samples the stretch covered.
        for (int32_t start = c.start; start < c.start + c.count;) {
            // LayOutStretch updates previousTime, so the old value is kept to check the first
            // millisecond of this stretch against the last of the one before.
            int16_t timeBefore = previousTime;
            const synthesis::Stretch stretch =
                synthesis::LayOutStretch(start, c.start + c.count, c.maxMillis, previousTime);
            // An empty stretch would leave start where it is and the loop without an end; the
            // ASSERT leaves the test instead.
            ASSERT_GT(stretch.millis, 0);
            ASSERT_LE(stretch.millis, c.maxMillis);
            for (int m = 0; m < stretch.millis; ++m) {
                ASSERT_EQ(stretch.timeFell[m], stretch.times[m] < timeBefore) << "millisecond " << m;
                timeBefore = stretch.times[m];
                // The entries of begin are offsets from start, with one more entry than there are
                // milliseconds: begin[m + 1] ends millisecond m and begins the next.
                const int32_t first = start + stretch.begin[m];
                const int32_t end = start + stretch.begin[m + 1];
                ASSERT_LT(first, end);
                ASSERT_LE(end - first, synthesis::BlockCapacity);
                for (int32_t n = first; n < end; ++n) {
                    ASSERT_EQ(synthesis::SampleTime(n), stretch.times[m]) << "sample " << n;
                }
                // A millisecond may stop while its time goes on if it reached BlockCapacity or the
                // end of the count; otherwise the next sample must have another time.
                const bool full = end - first == synthesis::BlockCapacity || end == c.start + c.count;
                ASSERT_TRUE(full || synthesis::SampleTime(end) != stretch.times[m]) << "sample " << end;
            }
            // What the call left in previousTime has to be the time of its last millisecond, since
            // the next stretch compares its first one with it.
            ASSERT_EQ(previousTime, timeBefore);
            start += stretch.begin[stretch.millis];
        }
    }
}

TEST(RenderInstrumentWithPhases, PartialsPastTheTableAreLeftOut) {
    std::vector<PartialEnvelopes> many;
    for (int k = 0; k < PhaseTableSize + 2; ++k) {
        // Each partial peaks at a different amplitude, 10 + k, so the partials are not
        // interchangeable and leaving out the wrong ones would change the sum.
        many.push_back(Envelopes({{1, 0}, {50, static_cast<int16_t>(10 + k)}, {100, 0}}, {{1, 200}, {100, 300}}));
    }
    const TestInstrument tooMany = MakeInstrument(100, many);
    // MakeInstrument took its own copy of the list, so shortening it here leaves tooMany as built.
    many.resize(PhaseTableSize);
    const TestInstrument fitting = MakeInstrument(100, many);
    const int32_t count = WaveSampleCount(100);
    double phases[PhaseTableSize] = {};
    double fittingPhases[PhaseTableSize] = {};
    std::vector<uint8_t> actual(static_cast<size_t>(count));
    std::vector<uint8_t> expected(static_cast<size_t>(count));
    RenderInstrumentWithPhases(tooMany.instrument, actual.data(), count, phases);
    RenderInstrumentWithPhases(fitting.instrument, expected.data(), count, fittingPhases);
    // Equal bytes need the two extra partials left out of the peak sum as well as the sample sums;
    // their peaks in the divisor alone would make the sound quieter.
    EXPECT_TRUE(SameBytes(expected, actual));
}

}  // namespace
