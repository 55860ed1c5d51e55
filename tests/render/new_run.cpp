// Renders in a new run, on a chosen path or the run's.
#include "tests/render/new_run.h"

#include <algorithm>
#include <functional>

#include "render/renderer.h"

namespace {

using Render = std::function<void(Instrument, uint8_t*, int32_t, double (&)[PhaseTableSize])>;

std::vector<std::vector<uint8_t>> RenderInNewTable(const std::vector<Instrument>& sequence,
                                                   const std::vector<int32_t>& sampleCounts, const Render& render) {
    // One table serves the whole sequence, so a render starts from the phases the one before it
    // left, and a second call starts from zero again.
    PhaseTable table;
    std::vector<std::vector<uint8_t>> buffers;
    for (size_t i = 0; i < sequence.size(); ++i) {
        std::vector<uint8_t> buffer(static_cast<size_t>(sampleCounts[i]));
        render(sequence[i], buffer.data(), sampleCounts[i], table.phases);
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

}  // namespace

std::vector<std::vector<uint8_t>> RenderInNewRun(const std::vector<Instrument>& sequence,
                                                 const std::vector<int32_t>& sampleCounts, RenderPath path) {
    // Binds the path, which gives RenderOnPath the signature Render asks for.
    return RenderInNewTable(
        sequence, sampleCounts,
        [path](Instrument instrument, uint8_t* buffer, int32_t count, double(&phases)[PhaseTableSize]) {
            RenderOnPath(path, instrument, buffer, count, phases);
        });
}

std::vector<std::vector<uint8_t>> RenderInNewRun(const std::vector<Instrument>& sequence,
                                                 const std::vector<int32_t>& sampleCounts) {
    return RenderInNewTable(sequence, sampleCounts, RenderInstrumentWithPhases);
}

std::vector<RenderPath> RunnablePaths() {
    std::vector<RenderPath> paths = {RenderPath::Exact};
    const VectorUnits units = DetectVectorUnits();
    // The fastest, and the one this CPU would run without AVX-512.
    VectorUnits withoutAvx512 = units;
    // FastestPath goes by these flags, so clearing one makes it choose as on a CPU that lacks
    // AVX-512.
    withoutAvx512.avx512 = false;
    for (const RenderPath path : {FastestPath(units), FastestPath(withoutAvx512)}) {
        // Without AVX-512 both calls see the same units and return the same path, which is listed
        // once so that tests do not repeat it. Exact is in the list already, so it is not added
        // again either.
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
            paths.push_back(path);
        }
    }
    return paths;
}
