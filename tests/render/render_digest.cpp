// Prints one digest per render path this CPU runs, of the bytes and the
// phases left by every order of the built-in instruments and by generated
// tables rendered as one run: the same line on every path and every machine
// when the bytes are the same.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/render_paths.h"
#include "render/renderer.h"
#include "tests/render/new_run.h"
#include "tests/render/render_check.h"
#include "tests/render/test_instrument.h"
#include "wavefile/wave_writer.h"

namespace {

// FNV-1a over 64 bits.
struct Digest {
    uint64_t value = 14695981039346656037ull;
    void Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            value = (value ^ bytes[i]) * 1099511628211ull;
        }
    }
};

uint64_t DigestOf(RenderPath path) {
    Digest digest;
    for (const std::vector<int>& order : RenderOrders()) {
        std::vector<Instrument> sequence;
        std::vector<int32_t> counts;
        for (const int k : order) {
            sequence.push_back(Instruments[k]);
            counts.push_back(WaveSampleCount(Instruments[k].duration));
        }
        for (const std::vector<uint8_t>& bytes : RenderInNewRun(sequence, counts, path)) {
            digest.Add(bytes.data(), bytes.size());
        }
    }
    PhaseTable table;
    for (uint32_t seed = 50000; seed < 50080; ++seed) {
        const TestInstrument made = GenerateInstrument(seed);
        const int32_t count = WaveSampleCount(made.instrument.duration);
        std::vector<uint8_t> bytes(static_cast<size_t>(count));
        RenderOnPath(path, made.instrument, bytes.data(), count, table.phases);
        digest.Add(bytes.data(), bytes.size());
        digest.Add(table.phases, sizeof table.phases);
    }
    return digest.value;
}

}  // namespace

int main() {
    for (const RenderPath path : RunnablePaths()) {
        std::printf("%s %016llx\n", RenderPathName(path), static_cast<unsigned long long>(DigestOf(path)));
    }
    return 0;
}
