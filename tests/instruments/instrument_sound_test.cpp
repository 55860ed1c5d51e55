// The built-in tones as rendered: each sounds like its instrument (measured
// on the rendered bytes and read from the table), and no sample's byte could
// depend on the precision of intermediate results, in any order of rendering.
// Times in milliseconds, frequencies in hertz, levels in byte units.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "render/instrument.h"
#include "render/renderer.h"
#include "tests/instruments/table_shape.h"
#include "wavefile/wave_writer.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

int MsOfSample(int32_t n) {
    return n * 1000 / SampleRate;
}

// The tone's bytes as its file holds them, rendered from the given phases.
std::vector<uint8_t> Render(int tone, double (&phases)[PhaseTableSize]) {
    std::vector<uint8_t> bytes(WaveSampleCount(Instruments[tone].duration));
    RenderInstrumentWithPhases(Instruments[tone], bytes.data(), static_cast<int32_t>(bytes.size()), phases);
    return bytes;
}

std::vector<uint8_t> RenderFresh(int tone) {
    double phases[PhaseTableSize] = {};
    return Render(tone, phases);
}

// Amplitude (byte units) of one frequency in the samples of [fromMs, toMs),
// from a Hann-windowed single-bin Fourier sum around the silence byte.
double Level(const std::vector<uint8_t>& bytes, int fromMs, int toMs, double frequency) {
    const int32_t first = fromMs * SampleRate / 1000;
    const int32_t last = std::min<int32_t>(toMs * SampleRate / 1000, static_cast<int32_t>(bytes.size()));
    const int32_t length = last - first;
    double re = 0.0;
    double im = 0.0;
    double windowSum = 0.0;
    for (int32_t i = 0; i < length; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * Pi * i / (length - 1));
        const double x = (bytes[first + i] - 127.0) * window;
        const double angle = 2 * Pi * frequency * i / SampleRate;
        re += x * std::cos(angle);
        im -= x * std::sin(angle);
        windowSum += window;
    }
    return 2 * std::hypot(re, im) / windowSum;
}

// Levels of partials 0 .. count - 1, each at its mean frequency over the stretch.
std::vector<double> HarmonicLevels(int tone, const std::vector<uint8_t>& bytes, int fromMs, int toMs, int count) {
    std::vector<double> levels;
    for (int k = 0; k < count; ++k) {
        double frequency = 0.0;
        for (int t = fromMs; t < toMs; ++t)
            frequency += ValueAt(FreqPoints(Instruments[tone].partials[k]), t);
        levels.push_back(Level(bytes, fromMs, toMs, frequency / (toMs - fromMs)));
    }
    return levels;
}

TEST(ClarinetSound, OddHarmonicsClearlyOutweighTheEvenOnesInTheLowerSpectrum) {
    const auto bytes = RenderFresh(2);
    const auto levels = HarmonicLevels(2, bytes, 60, 200, 10);
    const auto peak = [](int k) { return PeakValue(AmpPoints(Instruments[2].partials[k])); };
    for (int k = 0; k < 10; k += 2) {
        // partial k is harmonic k + 1, odd; its neighbours are even harmonics
        EXPECT_GT(levels[k], 2.0 * levels[k + 1]) << "harmonic " << k + 1 << " against " << k + 2;
        if (k > 0) {
            EXPECT_GT(levels[k], 2.0 * levels[k - 1]) << "harmonic " << k + 1 << " against " << k;
        }
        EXPECT_GT(peak(k), 2 * peak(k + 1)) << "partial " << k;
    }
}

TEST(OboeSound, FundamentalIsWeakerThanANasalFormantNear1To1500Hz) {
    const auto bytes = RenderFresh(1);
    const auto levels = HarmonicLevels(1, bytes, 60, 200, 8);
    const double formant = *std::max_element(levels.begin() + 1, levels.begin() + 5);
    EXPECT_LT(levels[0], 0.85 * formant);
    const int strongest = static_cast<int>(std::max_element(levels.begin(), levels.end()) - levels.begin());
    const double strongestHz = SettledFrequency(Instruments[1].partials[strongest]);
    EXPECT_GE(strongestHz, 900.0);
    EXPECT_LE(strongestHz, 1600.0);
    const int16_t fundamentalPeak = PeakValue(AmpPoints(Instruments[1].partials[0]));
    for (int k = 2; k <= 3; ++k)
        EXPECT_GT(PeakValue(AmpPoints(Instruments[1].partials[k])), fundamentalPeak);
}

TEST(TrumpetSound, StaysRichUpToTheTenthPartial) {
    const auto bytes = RenderFresh(0);
    const auto levels = HarmonicLevels(0, bytes, 90, 200, 10);
    const double strongest = *std::max_element(levels.begin(), levels.end());
    for (int k = 0; k < 10; ++k)
        EXPECT_GT(levels[k], strongest / 12) << "partial " << k;
}

TEST(TrumpetSound, UpperPartialsRiseLaterAndMoreSlowlyThanTheLowerOnes) {
    const Instrument& trumpet = Instruments[0];
    int previousOnset = 0;
    int previousHalfway = 0;
    int previousRise = 0;
    for (int k = 0; k < trumpet.partialCount; ++k) {
        const Partial& partial = trumpet.partials[k];
        const auto amp = AmpPoints(partial);
        const int onset = OnsetTime(partial);
        int halfway = onset;
        while (ValueAt(amp, halfway) < PeakValue(amp) / 2.0)
            ++halfway;
        const int rise = PeakTime(amp) - onset;
        EXPECT_GE(onset, previousOnset) << "partial " << k;
        EXPECT_GT(halfway, previousHalfway) << "partial " << k;
        EXPECT_GT(rise, previousRise) << "partial " << k;
        previousOnset = onset;
        previousHalfway = halfway;
        previousRise = rise;
    }
    // heard: the share of partials 6 to 9 in the sound grows through the attack
    const auto bytes = RenderFresh(0);
    const auto early = HarmonicLevels(0, bytes, 8, 28, 10);
    const auto late = HarmonicLevels(0, bytes, 60, 100, 10);
    const auto share = [](const std::vector<double>& levels) {
        return std::accumulate(levels.begin() + 6, levels.end(), 0.0) /
               std::accumulate(levels.begin(), levels.begin() + 3, 0.0);
    };
    EXPECT_GT(share(late), 2.0 * share(early));
}

// One render's sums, walked sample by sample as the renderer does, through
// the renderer's own oscillator step: the renderer hands out only the
// truncated bytes, and the distance to a whole number needs the value before.
struct SampleValue {
    double sum;    // weighted sum of the partials' sines
    double value;  // 127 (1 + sum / peak sum), before truncation
};

std::vector<SampleValue> WalkSamples(const Instrument& tone, int32_t count, double (&phases)[PhaseTableSize]) {
    int peakSum = 0;
    for (const Partial& partial : PartialsOf(tone))
        peakSum += PeakValue(AmpPoints(partial));
    std::vector<SampleValue> values;
    for (int32_t n = 0; n < count; ++n) {
        const int t = MsOfSample(n);
        double s = 0.0;
        for (int k = 0; k < tone.partialCount; ++k) {
            const double a = ValueAt(AmpPoints(tone.partials[k]), t);
            s = s + NextPartialSample(ValueAt(FreqPoints(tone.partials[k]), t), phases[k]) * a;
        }
        values.push_back({s, 127.0 * (1.0 + s / peakSum)});
    }
    return values;
}

TEST(RenderedTones, NoSampleLiesWithinRoundingDistanceOfAWholeNumberInAnyOrder) {
    std::array<int, 3> order = {0, 1, 2};
    do {
        double walked[PhaseTableSize] = {};
        double rendered[PhaseTableSize] = {};
        for (int tone : order) {
            SCOPED_TRACE("tone " + std::to_string(tone) + " in order " + std::to_string(order[0]) +
                         std::to_string(order[1]) + std::to_string(order[2]));
            const auto bytes = Render(tone, rendered);
            const auto values = WalkSamples(Instruments[tone], static_cast<int32_t>(bytes.size()), walked);
            for (std::size_t n = 0; n < bytes.size(); ++n) {
                ASSERT_EQ(bytes[n], static_cast<uint8_t>(static_cast<int32_t>(values[n].value))) << "sample " << n;
                if (values[n].sum == 0.0) continue;  // exactly 127 in any precision
                const double distance = std::abs(values[n].value - std::round(values[n].value));
                EXPECT_GT(distance, 1e-6) << "sample " << n << " is " << values[n].value;
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
