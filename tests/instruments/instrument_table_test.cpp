// The built-in instrument table against its rules: the counts the program
// relies on, the invariants of every envelope, the shape of attacks, decays
// and pitch glides that make each tone sound like its instrument, and the
// few rows and sums that are fixed to the point. Each rule says why it holds.
// Times in milliseconds, amplitudes in relative units, frequencies in hertz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "render/instrument.h"
#include "render/renderer.h"
#include "tests/instruments/table_shape.h"

namespace {

// What one tone's table must hold, beyond the rules shared by all three.
struct ToneRules {
    const char* name;
    int index;
    const char* fileName;
    int16_t duration;
    int partialCount;
    int breakpoints;
    double fundamentalGlide;       // largest attack deviation of partial 0, fraction of settled
    std::set<int> blips;           // a blip of 1 to 5 units before the main attack
    std::set<int> lateStarts;      // silent until 47 to 70 ms
    std::set<int> midNoteZeros;    // touch 0 once between peak and final silence
    std::set<int> attackDips;      // frequency dips at 25 to 39 ms while silent
    std::set<int> soundToTheEnd;   // amplitude and frequency last to the duration
    std::map<int, int> slowDrops;  // ms from silence to 0 Hz where it is not 1 or 2
    std::map<int, int> glideFrom;  // partial -> time after which its pitch may leave the 2.5 % band
};

std::set<int> Range(int first, int last) {
    std::set<int> s;
    for (int k = first; k <= last; ++k)
        s.insert(k);
    return s;
}

std::set<int> Join(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

const ToneRules Trumpet{"Trumpet", 0, "Trumpet.Wav", 360, 12, 210, 0.05, {}, {}, {}, {}, {0}, {}, {}};
const ToneRules Oboe{"Oboe",        1,    "Oboe.Wav",   313, 21, 425, 0.06, Join({4, 5}, Range(9, 11)),
                     Range(14, 20), {20}, Range(4, 13), {0}, {}, {}};
const ToneRules Clarinet{"Clarinet",
                         2,
                         "Clarinet.Wav",
                         330,
                         21,
                         400,
                         0.19,
                         Join(Join({3, 4}, Range(6, 12)), {14}),
                         Range(16, 20),
                         {17, 18},
                         Range(3, 15),
                         {0, 2},
                         {{4, 14}, {18, 13}},
                         {{15, 198}}};

void PrintTo(const ToneRules& rules, std::ostream* os) {
    *os << rules.name;
}

class ToneTable : public ::testing::TestWithParam<ToneRules> {
protected:
    const Instrument& Tone() const { return Instruments[GetParam().index]; }
    const Partial& PartialAt(int k) const { return Tone().partials[k]; }
};

// The file writer sizes each file by the duration, the renderer keeps a phase
// for every partial, and the dialog plays each tone from its file by name.
TEST_P(ToneTable, HasTheDurationPartialsBreakpointsAndFileNameTheProgramCountsOn) {
    const ToneRules& rules = GetParam();
    EXPECT_EQ(Tone().duration, rules.duration);
    EXPECT_EQ(Tone().partialCount, rules.partialCount);
    EXPECT_LE(Tone().partialCount, PhaseTableSize);
    EXPECT_EQ(BreakpointCount(Tone()), rules.breakpoints);
    EXPECT_STREQ(SoundFileNames[rules.index], rules.fileName);
}

// The renderer divides the sum of the partials by the sum of their peaks. When
// the strong partials swell together the tone's loudest moment comes near that
// sum and fills the 8-bit range; were their peaks spread out, the tone would
// play quieter and closer to the quantisation noise.
TEST_P(ToneTable, ItsLoudestMomentComesNearTheSumOfThePeaks) {
    int peakSum = 0;
    for (const Partial& partial : PartialsOf(Tone()))
        peakSum += PeakValue(AmpPoints(partial));
    double loudest = 0.0;
    for (int t = 1; t <= Tone().duration; ++t) {
        double sum = 0.0;
        for (const Partial& partial : PartialsOf(Tone()))
            sum += ValueAt(AmpPoints(partial), t);
        loudest = std::max(loudest, sum);
    }
    EXPECT_LE(loudest, peakSum);
    EXPECT_GE(loudest, 0.85 * peakSum);
}

// A partial above half the sample rate would not sound at its pitch but fold
// back as an inharmonic tone below it.
TEST_P(ToneTable, EveryFrequencyStaysBelowHalfTheSampleRate) {
    for (int k = 0; k < Tone().partialCount; ++k)
        EXPECT_LT(PeakValue(FreqPoints(PartialAt(k))), SampleRate / 2) << "partial " << k;
}

// Partial k is the (k + 1)th harmonic: the envelopes shaped for the higher
// partials (later, weaker, shorter) belong to the higher pitches.
TEST_P(ToneTable, SettledPitchesRiseWithThePartialNumber) {
    for (int k = 1; k < Tone().partialCount; ++k)
        EXPECT_LT(SettledFrequency(PartialAt(k - 1)), SettledFrequency(PartialAt(k))) << "partial " << k;
}

// Every envelope covers the whole tone from its first millisecond, within the
// ranges the records hold, and every partial starts and ends in silence so
// that no tone begins or ends with a click.
TEST_P(ToneTable, EveryEnvelopeKeepsTheInvariants) {
    for (int k = 0; k < Tone().partialCount; ++k) {
        const auto amp = AmpPoints(PartialAt(k));
        const auto freq = FreqPoints(PartialAt(k));
        for (const auto& [kind, points, limit] :
             {std::tuple{"amplitude", amp, 445}, std::tuple{"frequency", freq, 6583}}) {
            SCOPED_TRACE(std::string("partial ") + std::to_string(k) + " " + kind);
            EXPECT_GE(points.size(), 6u);
            EXPECT_LE(points.size(), 14u);
            EXPECT_EQ(points.front().time, 1);
            EXPECT_EQ(points.back().time, Tone().duration);
            for (std::size_t j = 0; j < points.size(); ++j) {
                if (j > 0) {
                    EXPECT_LT(points[j - 1].time, points[j].time) << "point " << j;
                }
                EXPECT_GE(points[j].value, 0) << "point " << j;
                EXPECT_LE(points[j].value, limit) << "point " << j;
            }
        }
        EXPECT_EQ(amp.front().value, 0) << "partial " << k;
        EXPECT_EQ(amp.back().value, 0) << "partial " << k;
    }
}

// One main attack per partial, reaching its peak within the attack transient
// by which a listener tells a wind instrument, then decaying.
TEST_P(ToneTable, EachAmplitudePeaksBetween29And159Ms) {
    for (int k = 0; k < Tone().partialCount; ++k) {
        const int16_t peakTime = PeakTime(AmpPoints(PartialAt(k)));
        EXPECT_GE(peakTime, 29) << "partial " << k;
        EXPECT_LE(peakTime, 159) << "partial " << k;
    }
}

// 0 Hz freezes a partial's phase: sounding at 0 Hz it would be a constant
// offset, heard as a click where it starts and stops.
TEST_P(ToneTable, ZeroHertzOnlyWhereTheAmplitudeIsZero) {
    for (int k = 0; k < Tone().partialCount; ++k) {
        for (int t = 1; t <= Tone().duration; ++t) {
            if (ValueAt(FreqPoints(PartialAt(k)), t) == 0.0) {
                EXPECT_EQ(ValueAt(AmpPoints(PartialAt(k)), t), 0.0) << "partial " << k << " at " << t << " ms";
            }
        }
    }
}

// A partial is at its pitch by the time it can be heard: a frequency that
// rose from 0 Hz while sounding would be an audible chirp.
TEST_P(ToneTable, FrequencyLeavesZeroWithinTwoMsAtOrBeforeTheOnset) {
    for (int k = 0; k < Tone().partialCount; ++k) {
        const auto freq = FreqPoints(PartialAt(k));
        if (freq.front().value != 0) continue;
        const auto jump = std::ranges::find_if(freq, [](const EnvelopePoint& p) { return p.value > 0; });
        ASSERT_NE(jump, freq.end()) << "partial " << k;
        const int step = jump->time - std::prev(jump)->time;
        const int lead = OnsetTime(PartialAt(k)) - jump->time;
        EXPECT_TRUE(step == 1 || step == 2) << "partial " << k << " jumps over " << step << " ms";
        EXPECT_GE(lead, 0) << "partial " << k << " jumps after its onset";
        EXPECT_LE(lead, 45) << "partial " << k;
    }
}

// Upper partials die away before the fundamental, as in a real note whose
// brightness fades first; once silent their phase stops, 1 or 2 ms after.
TEST_P(ToneTable, PartialsThatEndEarlyFallSilentWellBeforeTheEndAndDropToZeroHertz) {
    const ToneRules& rules = GetParam();
    for (int k = 0; k < Tone().partialCount; ++k) {
        if (rules.soundToTheEnd.contains(k)) continue;
        const Partial& partial = PartialAt(k);
        const int silentFrom = SilentFromTime(partial);
        EXPECT_LE(silentFrom, Tone().duration - 30) << "partial " << k;
        int zeroHertzFrom = silentFrom;
        while (ValueAt(FreqPoints(partial), zeroHertzFrom) != 0.0)
            ++zeroHertzFrom;
        const auto slow = rules.slowDrops.find(k);
        const int lag = zeroHertzFrom - silentFrom;
        if (slow != rules.slowDrops.end()) {
            EXPECT_EQ(lag, slow->second) << "partial " << k;
        } else {
            EXPECT_TRUE(lag == 1 || lag == 2) << "partial " << k << " drops " << lag << " ms after its amplitude";
        }
        for (int t = zeroHertzFrom; t <= Tone().duration; ++t) {
            ASSERT_EQ(ValueAt(FreqPoints(partial), t), 0.0) << "partial " << k << " at " << t << " ms";
        }
    }
}

// The fundamental (and the clarinet's strong third harmonic) carry the note
// to its last millisecond.
TEST_P(ToneTable, ListedPartialsSoundAndKeepTheirPitchToTheEnd) {
    for (int k : GetParam().soundToTheEnd) {
        const Partial& partial = PartialAt(k);
        EXPECT_EQ(SilentFromTime(partial), Tone().duration) << "partial " << k;
        EXPECT_GT(ValueAt(AmpPoints(partial), Tone().duration - 1), 0.0) << "partial " << k;
        for (int t = OnsetTime(partial) + 1; t <= Tone().duration; ++t) {
            ASSERT_GT(ValueAt(FreqPoints(partial), t), 0.0) << "partial " << k << " at " << t << " ms";
        }
    }
}

// A pitched tone: the partials settle near whole multiples of a fundamental of
// about 310 Hz and hold them, so the note neither wavers nor goes out of tune.
TEST_P(ToneTable, PartialsSettleOnANearHarmonicSeriesAndHoldTheirPitch) {
    const ToneRules& rules = GetParam();
    const double fundamental = SettledFrequency(PartialAt(0));
    EXPECT_NEAR(fundamental, 310.0, 5.0);
    for (int k = 0; k < Tone().partialCount; ++k) {
        const Partial& partial = PartialAt(k);
        const double settled = SettledFrequency(partial);
        EXPECT_NEAR(settled / ((k + 1) * fundamental), 1.0, 0.03) << "partial " << k;
        const auto glide = rules.glideFrom.find(k);
        const int holdUntil = glide != rules.glideFrom.end() ? glide->second : SilentFromTime(partial);
        for (int t = PeakTime(AmpPoints(partial)); t <= holdUntil; ++t) {
            ASSERT_NEAR(ValueAt(FreqPoints(partial), t) / settled, 1.0, 0.025)
                << "partial " << k << " at " << t << " ms";
        }
    }
}

// A blown note's pitch moves while the player's breath finds it, each
// instrument by its own amount, the clarinet's most.
TEST_P(ToneTable, FundamentalGlidesInTheAttackNoFurtherThanItsBound) {
    const Partial& fundamental = PartialAt(0);
    const double settled = SettledFrequency(fundamental);
    double widest = 0.0;
    for (int t = OnsetTime(fundamental) + 1; t < PeakTime(AmpPoints(fundamental)); ++t) {
        widest = std::max(widest, std::abs(ValueAt(FreqPoints(fundamental), t) / settled - 1.0));
    }
    EXPECT_LE(widest, GetParam().fundamentalGlide);
    EXPECT_GE(widest, 0.02) << "the attack should move the pitch";
}

// Before its main attack a partial either only rises, or, where listed,
// sounds a blip of 1 to 5 units between 10 and 23 ms and falls back to 0,
// its main attack then starting between 28 and 50 ms: the brief speech of a
// reed before the note itself speaks.
TEST_P(ToneTable, BlipsPrecedeTheMainAttackOnlyInTheListedPartials) {
    const ToneRules& rules = GetParam();
    for (int k = 0; k < Tone().partialCount; ++k) {
        SCOPED_TRACE("partial " + std::to_string(k));
        const auto amp = AmpPoints(PartialAt(k));
        const int16_t peakTime = PeakTime(amp);
        std::vector<EnvelopePoint> falls;  // points lower than the one before, up to the peak
        for (std::size_t j = 1; j < amp.size() && amp[j].time <= peakTime; ++j) {
            if (amp[j].value < amp[j - 1].value) falls.push_back(amp[j]);
        }
        if (!rules.blips.contains(k)) {
            EXPECT_TRUE(falls.empty());
            continue;
        }
        ASSERT_EQ(falls.size(), 1u);
        EXPECT_EQ(falls[0].value, 0);
        EnvelopePoint blip{0, 0};
        for (const EnvelopePoint& p : amp) {
            if (p.time < falls[0].time && p.value > blip.value) blip = p;
        }
        EXPECT_GE(blip.value, 1);
        EXPECT_LE(blip.value, 5);
        EXPECT_GE(blip.time, 10);
        EXPECT_LE(blip.time, 23);
        int mainStart = falls[0].time;
        for (std::size_t j = 0; j < amp.size() && amp[j].time < peakTime; ++j) {
            if (amp[j].value == 0) mainStart = amp[j].time;
        }
        EXPECT_GE(mainStart, 28);
        EXPECT_LE(mainStart, 50);
    }
}

// The reeds' highest partials enter last, so their attacks brighten as they go.
TEST_P(ToneTable, ListedPartialsStaySilentUntil47To70Ms) {
    for (int k : GetParam().lateStarts) {
        EXPECT_GE(OnsetTime(PartialAt(k)), 47) << "partial " << k;
        EXPECT_LE(OnsetTime(PartialAt(k)), 70) << "partial " << k;
    }
}

// A partial that vanishes and speaks again in mid-note is a flutter of the
// reed; only the listed ones do it, and once.
TEST_P(ToneTable, OnlyListedPartialsTouchZeroInMidNote) {
    const ToneRules& rules = GetParam();
    for (int k = 0; k < Tone().partialCount; ++k) {
        const Partial& partial = PartialAt(k);
        const auto amp = AmpPoints(partial);
        int touches = 0;
        for (const EnvelopePoint& p : amp) {
            if (p.time > PeakTime(amp) && p.time < SilentFromTime(partial) && p.value == 0) ++touches;
        }
        EXPECT_EQ(touches, rules.midNoteZeros.contains(k) ? 1 : 0) << "partial " << k;
    }
}

// While still silent these partials dip far below their pitch, so the phase
// they reach when they sound differs from partial to partial: the attack's
// noise rather than one clean click of partials in step.
TEST_P(ToneTable, ListedPartialsDipInFrequencyWhileSilentEarlyInTheAttack) {
    for (int k : GetParam().attackDips) {
        const Partial& partial = PartialAt(k);
        const double settled = SettledFrequency(partial);
        const bool dips = std::ranges::any_of(FreqPoints(partial), [&](const EnvelopePoint& p) {
            const double ratio = p.value / settled;
            return p.time >= 25 && p.time <= 39 && ratio >= 0.13 && ratio <= 0.82 &&
                   ValueAt(AmpPoints(partial), p.time) == 0.0;
        });
        EXPECT_TRUE(dips) << "partial " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ToneTable, ::testing::Values(Trumpet, Oboe, Clarinet),
                         [](const auto& info) { return std::string(info.param.name); });

// A brass player's lips bring the upper partials up to pitch from below: the
// trumpet's attack glides up.
TEST(TrumpetTable, UpperPartialsStartWellBelowTheirPitchAndReachItBy20To40Ms) {
    for (int k = 3; k <= 11; ++k) {
        const Partial& partial = Instruments[0].partials[k];
        const double settled = SettledFrequency(partial);
        const auto freq = FreqPoints(partial);
        const auto first = std::ranges::find_if(freq, [](const EnvelopePoint& p) { return p.value > 0; });
        ASSERT_NE(first, freq.end());
        EXPECT_GE(first->value / settled, 0.41) << "partial " << k;
        EXPECT_LE(first->value / settled, 0.82) << "partial " << k;
        const auto reached = std::find_if(
            first, freq.end(), [&](const EnvelopePoint& p) { return std::abs(p.value / settled - 1.0) <= 0.025; });
        ASSERT_NE(reached, freq.end());
        EXPECT_GE(reached->time, 20) << "partial " << k;
        EXPECT_LE(reached->time, 40) << "partial " << k;
    }
}

// The points that fix each tone: the fundamentals and the trumpet's second
// partial point for point, the sums of the amplitude peaks the renderer
// normalises by, which set every sample's byte, and each tone's highest
// frequency. The rest of the table is the design script's, held to the rules
// above.
struct FixedRow {
    int instrument;
    int partial;
    bool frequency;
    std::vector<std::pair<int, int>> points;
};

TEST(FixedPoints, TellingRowsPeakSumsAndHighestFrequenciesAreHeldExactly) {
    const std::vector<FixedRow> rows = {
        {0, 0, false, {{1, 0}, {20, 305}, {36, 338}, {141, 288}, {237, 80}, {360, 0}}},
        {0, 0, true, {{1, 321}, {16, 324}, {32, 312}, {109, 310}, {317, 314}, {360, 310}}},
        {0, 1, false, {{1, 0}, {3, 0}, {25, 317}, {39, 361}, {123, 295}, {222, 40}, {326, 0}, {360, 0}}},
        {0,
         1,
         true,
         {{1, 0}, {2, 0}, {3, 607}, {16, 657}, {24, 621}, {133, 621}, {275, 628}, {326, 628}, {327, 0}, {360, 0}}},
        {1, 0, false, {{1, 0}, {9, 0}, {14, 10}, {26, 10}, {52, 140}, {94, 187}, {153, 170}, {313, 0}}},
        {2, 0, false, {{1, 0}, {7, 0}, {20, 6}, {32, 73}, {48, 445}, {199, 361}, {330, 0}}},
    };
    for (const FixedRow& row : rows) {
        const Partial& partial = Instruments[row.instrument].partials[row.partial];
        std::vector<std::pair<int, int>> actual;
        for (const EnvelopePoint& p : row.frequency ? FreqPoints(partial) : AmpPoints(partial))
            actual.emplace_back(p.time, p.value);
        EXPECT_EQ(actual, row.points) << "instrument " << row.instrument << " partial " << row.partial
                                      << (row.frequency ? " frequency" : " amplitude");
    }
    const int peakSums[BuiltInInstrumentCount] = {1840, 1400, 1647};
    const int highestFrequencies[BuiltInInstrumentCount] = {3746, 6554, 6583};
    for (int i = 0; i < BuiltInInstrumentCount; ++i) {
        int peakSum = 0;
        int highest = 0;
        for (const Partial& partial : PartialsOf(Instruments[i])) {
            peakSum += PeakValue(AmpPoints(partial));
            highest = std::max<int>(highest, PeakValue(FreqPoints(partial)));
        }
        EXPECT_EQ(peakSum, peakSums[i]) << "instrument " << i;
        EXPECT_EQ(highest, highestFrequencies[i]) << "instrument " << i;
    }
}

// The clarinet's fundamental starts flat, overshoots and settles: a reed
// finding its pitch, 282 Hz at 7 ms, 368 Hz at 19 ms and 310 Hz at 46 ms.
TEST(ClarinetTable, FundamentalStartsFlatOvershootsAndSettlesBy46Ms) {
    const auto freq = FreqPoints(Instruments[2].partials[0]);
    EXPECT_TRUE(HasPoint(freq, 7, 282));
    EXPECT_TRUE(HasPoint(freq, 19, 368));
    EXPECT_TRUE(HasPoint(freq, 46, 310));
    const double settled = SettledFrequency(Instruments[2].partials[0]);
    EXPECT_LT(ValueAt(freq, 7), settled);
    EXPECT_GT(ValueAt(freq, 19), settled);
    for (int t = 46; t <= Instruments[2].duration; ++t)
        ASSERT_NEAR(ValueAt(freq, t) / settled, 1.0, 0.025) << t << " ms";
}

// The clarinet's 16th partial glides far down in its decay and stays down: its
// last breath lands below the harmonic, from 5,020 Hz at 198 ms to 3,197 Hz at
// 238 ms.
TEST(ClarinetTable, Partial15GlidesDownInItsDecayAndStaysDown) {
    const Partial& partial = Instruments[2].partials[15];
    const auto freq = FreqPoints(partial);
    EXPECT_TRUE(HasPoint(freq, 198, 5020));
    EXPECT_TRUE(HasPoint(freq, 238, 3197));
    for (int t = 198; t < 238; ++t)
        EXPECT_GT(ValueAt(freq, t), ValueAt(freq, t + 1)) << t << " ms";
    for (int t = 238; t < SilentFromTime(partial); ++t)
        EXPECT_LT(ValueAt(freq, t), 0.7 * SettledFrequency(partial)) << t << " ms";
}

// A swell late in the decay: the clarinet's 12th partial sinks to 9 at 158 ms
// and grows again to 28 at 206 ms, a beat between reed and bore.
TEST(ClarinetTable, Partial11SinksAndSwellsWithoutPassingItsPeak) {
    const auto amp = AmpPoints(Instruments[2].partials[11]);
    EXPECT_TRUE(HasPoint(amp, 158, 9));
    EXPECT_TRUE(HasPoint(amp, 206, 28));
    EXPECT_LT(PeakTime(amp), 158);
    EXPECT_GT(PeakValue(amp), 28);
    for (int t = 158; t < 206; ++t)
        EXPECT_LT(ValueAt(amp, t), ValueAt(amp, t + 1)) << t << " ms";
}

}  // namespace
