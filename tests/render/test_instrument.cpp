// Test instruments: construction and the seeded generator.
#include "tests/render/test_instrument.h"

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "render/renderer.h"

namespace {

// Turns a seed into a random instrument by drawing from one engine. The duration and the number of
// partials come first; then each partial gets a shape, which steers how its amplitude and
// frequency envelopes are built from sorted times, random values and an overwritten run of points.
// The finished envelopes move into a TestInstrument, whose records then point at them. Adding,
// dropping or reordering a draw changes the tables a seed gives.
constexpr int16_t MaxAmplitude = 445;
constexpr int16_t MaxFrequency = 6583;

// Frequencies (Hz) that divide 22,050: a whole cycle takes a whole number of samples.
constexpr int16_t WrapFrequencies[] = {4410, 3675, 3150, 2450, 2205, 1575, 1470, 1050, 882, 630, 441};

// Kinds of envelope the generator makes.
enum class Shape { Plain, Dense, SilentStretch, ZeroHertzStretch, WrapFrequency, Silent, Count };

// Small helpers over one seeded engine.
struct Dice {
    // The standard fixes this engine's output and Between reduces it by a plain modulo, so a seed
    // gives the same tables with any standard library; std::uniform_int_distribution would not
    // promise that.
    std::mt19937 engine;

    // A whole number in [low, high].
    int Between(int low, int high) { return low + static_cast<int>(engine() % static_cast<uint32_t>(high - low + 1)); }
    // True with the given chance in percent.
    bool Percent(int chance) { return Between(1, 100) <= chance; }
};

// Strictly increasing times from 1 to duration, count of them (count <= duration).
// Dense envelopes put most of their points 1 ms apart.
std::vector<int16_t> Times(Dice& dice, int16_t duration, int count, bool dense) {
    std::set<int> chosen{1, duration};
    if (dense) {
        // The run fits before the end: with duration 100 and count 10, start is at most 90, and 90
        // to 97 supply the eight inner points.
        const int start = dice.Between(2, std::max(2, duration - count));
        for (int time = start; static_cast<int>(chosen.size()) < count && time < duration; ++time) {
            chosen.insert(time);
        }
    }
    // A repeated draw leaves the set unchanged, so this goes on until there are enough distinct
    // times; a count above duration could never be reached.
    while (static_cast<int>(chosen.size()) < count) {
        chosen.insert(dice.Between(2, duration - 1));
    }
    return {chosen.begin(), chosen.end()};
}

// Sets values[first .. last] (clamped to the inner points) to value.
void Fill(std::vector<EnvelopePoint>& points, int first, int last, int16_t value) {
    for (int j = std::max(first, 0); j <= last && j < static_cast<int>(points.size()); ++j) {
        points[j].value = value;
    }
}

std::vector<EnvelopePoint> Envelope(Dice& dice, int16_t duration, Shape shape, bool amplitude) {
    const int count = dice.Between(2, std::min<int>(14, duration));
    std::vector<EnvelopePoint> points;
    for (const int16_t time : Times(dice, duration, count, shape == Shape::Dense)) {
        const int16_t value = amplitude ? static_cast<int16_t>(dice.Between(0, MaxAmplitude))
                                        : static_cast<int16_t>(dice.Between(0, MaxFrequency));
        points.push_back({time, value});
    }
    const int last = count - 1;
    // Drawn for every shape, even those that ignore the run. Both ends are inclusive, so a run may
    // be a single point.
    const int runStart = dice.Between(0, last);
    const int runEnd = dice.Between(runStart, last);
    if (shape == Shape::Silent && amplitude) {
        Fill(points, 0, last, 0);
    }
    if (shape == Shape::SilentStretch && amplitude) {
        Fill(points, runStart, runEnd, 0);
    }
    if (shape == Shape::ZeroHertzStretch && !amplitude) {
        Fill(points, runStart, runEnd, 0);
    }
    if (shape == Shape::WrapFrequency && !amplitude) {
        const int pick = dice.Between(0, static_cast<int>(std::size(WrapFrequencies)) - 1);
        Fill(points, runStart, runEnd, WrapFrequencies[pick]);
    }
    // Comes after the random values and the fills, so that the end points are 0 in every shape.
    if (amplitude) {
        points.front().value = 0;
        points.back().value = 0;
    }
    return points;
}

}  // namespace

TestInstrument MakeInstrument(int16_t duration, std::vector<PartialEnvelopes> envelopes) {
    TestInstrument made;
    // The envelopes must be in place before their addresses are taken. Moving a vector keeps its
    // heap buffer, so the pointers still hold after the return.
    made.envelopes = std::move(envelopes);
    for (const PartialEnvelopes& partial : made.envelopes) {
        made.partials.push_back({static_cast<int16_t>(partial.amplitude.size()), partial.amplitude.data(),
                                 static_cast<int16_t>(partial.frequency.size()), partial.frequency.data()});
    }
    // Taken after the loop, because push_back may reallocate partials.
    made.instrument = {duration, static_cast<int16_t>(made.partials.size()), made.partials.data()};
    return made;
}

TestInstrument GenerateInstrument(uint32_t seed) {
    Dice dice{std::mt19937(seed)};
    const auto duration = static_cast<int16_t>(dice.Percent(10) ? dice.Between(2, 20) : dice.Between(21, 400));
    const int partialCount = dice.Between(1, 21);
    std::vector<PartialEnvelopes> envelopes;
    for (int k = 0; k < partialCount; ++k) {
        const auto shape = static_cast<Shape>(dice.Between(0, static_cast<int>(Shape::Count) - 1));
        PartialEnvelopes partial;
        partial.amplitude = Envelope(dice, duration, shape, true);
        partial.frequency = Envelope(dice, duration, shape, false);
        envelopes.push_back(std::move(partial));
    }
    return MakeInstrument(duration, std::move(envelopes));
}
