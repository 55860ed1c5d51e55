// Comparison with the plain renderer and the common facts of a rendered sound.
#include "tests/render/render_check.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "render/renderer.h"
#include "tests/render/new_run.h"
#include "tests/support/reference_renderer.h"

// Judges renders against ReferenceRender and hands back the first deviation as an AssertionResult
// instead of failing the test itself, so callers can add their own context. SameBytes is the base:
// SameBytesAndPhases adds the phase table to it, and EveryOrderMatchesPlainRenderer joins it with
// SilentStartAndNo255. Phases pass from render to render through one table per run, so both sides
// have to get the same instruments in the same order with the same counts. TableBytes stands
// apart: it takes a snapshot for comparing an instrument before and after rendering.
std::vector<std::vector<uint8_t>> ReferenceRun(const std::vector<Instrument>& sequence,
                                               const std::vector<int32_t>& sampleCounts) {
    double phases[PhaseTableSize] = {};
    std::vector<std::vector<uint8_t>> buffers;
    for (size_t i = 0; i < sequence.size(); ++i) {
        std::vector<uint8_t> buffer(static_cast<size_t>(sampleCounts[i]));
        ReferenceRender(sequence[i], buffer.data(), sampleCounts[i], phases);
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

::testing::AssertionResult MatchesPlainRendererFrom(Instrument instrument, int32_t sampleCount,
                                                    const double (&startPhases)[PhaseTableSize]) {
    double phases[PhaseTableSize];
    double referencePhases[PhaseTableSize];
    // A render moves the phases in place, so each side gets its own copy of the start.
    std::copy(startPhases, startPhases + PhaseTableSize, phases);
    std::copy(startPhases, startPhases + PhaseTableSize, referencePhases);
    std::vector<uint8_t> actual(static_cast<size_t>(sampleCount));
    std::vector<uint8_t> expected(static_cast<size_t>(sampleCount));
    RenderInstrumentWithPhases(instrument, actual.data(), sampleCount, phases);
    ReferenceRender(instrument, expected.data(), sampleCount, referencePhases);
    return SameBytesAndPhases(expected, actual, referencePhases, phases);
}

::testing::AssertionResult SameBytesAndPhases(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual,
                                              const double (&expectedPhases)[PhaseTableSize],
                                              const double (&actualPhases)[PhaseTableSize]) {
    const ::testing::AssertionResult bytes = SameBytes(expected, actual);
    if (!bytes) {
        return bytes;
    }
    for (int k = 0; k < PhaseTableSize; ++k) {
        // Compared exactly: a difference in the last bit would be carried into the next render.
        if (actualPhases[k] != expectedPhases[k]) {
            return ::testing::AssertionFailure()
                   << "phase " << k << " is " << actualPhases[k] << ", expected " << expectedPhases[k];
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameBytes(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual) {
    // std::mismatch reads as many bytes of actual as expected has, so the sizes must agree first.
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
    }
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin());
    if (mismatch.first == expected.end()) {
        return ::testing::AssertionSuccess();
    }
    // int{} prints the sample as a number, not as a character.
    return ::testing::AssertionFailure() << "sample " << (mismatch.first - expected.begin()) << " is "
                                         << int{*mismatch.second} << ", expected " << int{*mismatch.first};
}

::testing::AssertionResult SilentStartAndNo255(const std::vector<uint8_t>& bytes) {
    // Sample 44 is at 44,000 / 22,050 = 1 ms, and sample 45 is the first at 2 ms. A shorter buffer
    // is checked as far as it goes.
    const size_t silent = std::min<size_t>(45, bytes.size());
    for (size_t n = 0; n < silent; ++n) {
        if (bytes[n] != 127) {
            return ::testing::AssertionFailure() << "sample " << n << " is " << int{bytes[n]};
        }
    }
    const auto top = std::find(bytes.begin(), bytes.end(), 255);
    if (top != bytes.end()) {
        return ::testing::AssertionFailure() << "sample " << (top - bytes.begin()) << " is 255";
    }
    return ::testing::AssertionSuccess();
}

// Three singles, six pairs, six triples and {0, 0} make 16 runs. The last shows a repeat starting
// from the phases the same instrument left.
std::vector<std::vector<int>> RenderOrders() {
    return {{0},    {1},       {2},       {0, 1},    {1, 0},    {0, 2},    {2, 0},    {1, 2},
            {2, 1}, {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}, {0, 0}};
}

::testing::AssertionResult EveryOrderMatchesPlainRenderer(const std::vector<Instrument>& three,
                                                          const std::vector<int32_t>& sampleCounts, RenderPath path) {
    for (const std::vector<int>& order : RenderOrders()) {
        std::vector<Instrument> sequence;
        std::vector<int32_t> counts;
        for (const int k : order) {
            sequence.push_back(three[static_cast<size_t>(k)]);
            counts.push_back(sampleCounts[static_cast<size_t>(k)]);
        }
        // Both sides render the whole order from a zero table, so a wrong phase left by render i
        // can show in render i + 1.
        const auto actual = RenderInNewRun(sequence, counts, path);
        const auto expected = ReferenceRun(sequence, counts);
        for (size_t i = 0; i < order.size(); ++i) {
            ::testing::AssertionResult same = SameBytes(expected[i], actual[i]);
            ::testing::AssertionResult facts = SilentStartAndNo255(actual[i]);
            // Pointers, so that the place in the order is added to the result itself before it is
            // returned.
            for (::testing::AssertionResult* result : {&same, &facts}) {
                if (!*result) {
                    *result << " (render " << i << " of an order of " << order.size() << " starting with " << order[0]
                            << ")";
                    return *result;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> TableBytes(Instrument instrument) {
    std::vector<uint8_t> bytes;
    const auto add = [&](const void* data, size_t size) {
        const auto* begin = static_cast<const uint8_t*>(data);
        std::copy(begin, begin + size, std::back_inserter(bytes));
    };
    add(&instrument, sizeof instrument);
    for (int k = 0; k < instrument.partialCount; ++k) {
        const Partial& partial = instrument.partials[k];
        add(&partial, sizeof partial);
        // Points are added by their counts as well as the records, so a write to a single point
        // changes the bytes.
        add(partial.ampPoints, static_cast<size_t>(partial.ampPointCount) * sizeof(EnvelopePoint));
        add(partial.freqPoints, static_cast<size_t>(partial.freqPointCount) * sizeof(EnvelopePoint));
    }
    return bytes;
}
