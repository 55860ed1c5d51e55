// The renderer on the built-in Trumpet, Oboe and Clarinet: every render order
// against the plain renderer, the phases carried from one to the next, the
// decaying tails, and the table left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/instrument.h"
#include "render/renderer.h"
#include "tests/render/new_run.h"
#include "tests/render/render_check.h"
#include "tests/render/test_instrument.h"
#include "wavefile/wave_writer.h"

namespace {

enum { Trumpet, Oboe, Clarinet };

// The three, in table order.
std::vector<Instrument> BuiltInInstruments() {
    return {Instruments, Instruments + BuiltInInstrumentCount};
}

// The sample counts the WAVE writer stores for the three.
std::vector<int32_t> BuiltInCounts() {
    std::vector<int32_t> counts;
    for (const Instrument& instrument : BuiltInInstruments()) {
        counts.push_back(WaveSampleCount(instrument.duration));
    }
    return counts;
}

TEST(BuiltInRender, EveryOrderMatchesThePlainRendererOnEveryPath) {
    ASSERT_EQ(BuiltInCounts(), (std::vector<int32_t>{7938, 6902, 7276}));
    for (const RenderPath path : RunnablePaths()) {
        EXPECT_TRUE(EveryOrderMatchesPlainRenderer(BuiltInInstruments(), BuiltInCounts(), path))
            << RenderPathName(path);
    }
}

TEST(BuiltInRender, OboeAfterTrumpetDiffersFromOboeFirstAndTrumpetNeverChanges) {
    const std::vector<int32_t> counts = BuiltInCounts();
    const auto all = RenderInNewRun(BuiltInInstruments(), counts);
    const auto trumpetThenOboe =
        RenderInNewRun({Instruments[Trumpet], Instruments[Oboe]}, {counts[Trumpet], counts[Oboe]});
    const auto oboeFirst = RenderInNewRun({Instruments[Oboe]}, {counts[Oboe]});

    EXPECT_NE(trumpetThenOboe[1], oboeFirst[0]);
    EXPECT_EQ(trumpetThenOboe[1], all[Oboe]);
    EXPECT_EQ(trumpetThenOboe[0], all[Trumpet]);
}

TEST(BuiltInRender, TailsHold126And127) {
    // The last sample has t = duration - 1; the fundamental is still faintly
    // there, so small negative sums truncate to 126.
    const auto all = RenderInNewRun(BuiltInInstruments(), BuiltInCounts());
    for (int k = Trumpet; k <= Clarinet; ++k) {
        const std::vector<uint8_t> tail(all[k].end() - 22, all[k].end());
        EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](uint8_t b) { return b == 126 || b == 127; }))
            << "instrument " << k;
        EXPECT_NE(std::find(tail.begin(), tail.end(), 126), tail.end()) << "instrument " << k;
    }
}

TEST(BuiltInRender, LeavesTheTableUnwritten) {
    const std::vector<int32_t> counts = BuiltInCounts();
    const auto snapshot = [] {
        std::vector<uint8_t> bytes;
        for (const Instrument& instrument : BuiltInInstruments()) {
            const std::vector<uint8_t> one = TableBytes(instrument);
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        return bytes;
    };
    const std::vector<uint8_t> before = snapshot();
    for (const RenderPath path : RunnablePaths()) {
        PhaseTable table;
        for (int repeat = 0; repeat < 2; ++repeat) {
            for (int k = Trumpet; k <= Clarinet; ++k) {
                std::vector<uint8_t> buffer(static_cast<size_t>(counts[k]));
                RenderOnPath(path, Instruments[k], buffer.data(), counts[k], table.phases);
            }
        }
        EXPECT_EQ(before, snapshot()) << RenderPathName(path);
    }
}

}  // namespace
