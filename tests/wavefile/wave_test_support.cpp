// Renders in forked children, a test tone and small file readers for the
// WAVE writer's tests.
#include "wave_test_support.h"

#include <sys/mman.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "render/renderer.h"

namespace {

const EnvelopePoint ToneAmplitude[] = {{1, 0}, {10, 200}, {32767, 200}};
const EnvelopePoint ToneFrequency[] = {{1, 440}, {32767, 440}};
const Partial TonePartial[] = {{3, ToneAmplitude, 2, ToneFrequency}};

// An anonymous mapping shared with forked children, unmapped on scope exit.
struct SharedBytes {
    uint8_t* bytes;
    std::size_t size;

    explicit SharedBytes(std::size_t count)
        : bytes(static_cast<uint8_t*>(mmap(nullptr, count, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))),
          size(count) {
        if (bytes == MAP_FAILED) throw std::runtime_error("mmap failed");
    }
    ~SharedBytes() { munmap(bytes, size); }
    SharedBytes(const SharedBytes&) = delete;
    SharedBytes& operator=(const SharedBytes&) = delete;
};

}  // namespace

std::vector<uint8_t> RenderInChild(Instrument instrument, int32_t sampleCount) {
    const std::size_t size = static_cast<std::size_t>(sampleCount);
    SharedBytes shared(size);
    const ExitStatus status = RunInChild([&] {
        RenderInstrument(instrument, shared.bytes, sampleCount);
        return 0;
    });
    if (status.code != 0) return {};
    return std::vector<uint8_t>(shared.bytes, shared.bytes + size);
}

Instrument TestTone(int16_t duration) {
    return Instrument{duration, 1, TonePartial};
}

std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

uint32_t Le32At(const std::vector<uint8_t>& bytes, std::size_t offset) {
    return static_cast<uint32_t>(bytes.at(offset)) | static_cast<uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<uint32_t>(bytes.at(offset + 2)) << 16 | static_cast<uint32_t>(bytes.at(offset + 3)) << 24;
}
