// Comparison with the plain renderer and the common facts of a rendered sound.
#include "tests/render/render_check.h"

#include <algorithm>
#include <cstddef>

#include "render/renderer.h"
#include "tests/render/reference_renderer.h"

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
    std::copy(startPhases, startPhases + PhaseTableSize, phases);
    std::copy(startPhases, startPhases + PhaseTableSize, referencePhases);
    std::vector<uint8_t> actual(static_cast<size_t>(sampleCount));
    std::vector<uint8_t> expected(static_cast<size_t>(sampleCount));
    RenderInstrumentWithPhases(instrument, actual.data(), sampleCount, phases);
    ReferenceRender(instrument, expected.data(), sampleCount, referencePhases);
    const ::testing::AssertionResult bytes = SameBytes(expected, actual);
    if (!bytes) {
        return bytes;
    }
    for (int k = 0; k < PhaseTableSize; ++k) {
        if (phases[k] != referencePhases[k]) {
            return ::testing::AssertionFailure() << "phase " << k << " is " << phases[k] << ", expected "
                                                 << referencePhases[k];
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameBytes(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual) {
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
    }
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin());
    if (mismatch.first == expected.end()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "sample " << (mismatch.first - expected.begin()) << " is "
                                         << int{*mismatch.second} << ", expected " << int{*mismatch.first};
}

::testing::AssertionResult SilentStartAndNo255(const std::vector<uint8_t>& bytes) {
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
