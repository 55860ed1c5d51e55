// Renders beside the test's own phases, a test tone and small file readers for the WAVE
// writer's tests.
#include "wave_test_support.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <filesystem>

#include "render/renderer.h"

namespace {

const EnvelopePoint ToneAmplitude[] = {{1, 0}, {10, 200}, {32767, 200}};
const EnvelopePoint ToneFrequency[] = {{1, 440}, {32767, 440}};
const Partial TonePartial[] = {{3, ToneAmplitude, 2, ToneFrequency}};

}  // namespace

std::vector<uint8_t> RenderFromACopyOf(const PhaseTable& phases, Instrument instrument, int32_t sampleCount) {
    PhaseTable copy = phases;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(sampleCount));
    RenderInstrumentWithPhases(instrument, bytes.data(), sampleCount, copy.phases);
    return bytes;
}

Instrument TestTone(int16_t duration) {
    return Instrument{duration, 1, TonePartial};
}

bool RefuseUnnamedFiles() {
    // O_TMPFILE is O_DIRECTORY plus a bit of its own; the filter reads the low
    // half of openat's flags, which is where that bit is on a little-endian machine.
    constexpr unsigned UnnamedFileBit = O_TMPFILE & ~O_DIRECTORY;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, UnnamedFileBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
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
