// The renderer: additive synthesis of one instrument into unsigned 8-bit
// samples, on the exact path or on the vector path this CPU runs fastest.
// The exact path goes a stretch of up to 48 ms at a time (see
// render/synthesis_steps.cpp); the vector path gives the same bytes (see
// render/vector_kernel.cpp).
#include "render/renderer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "render/built_vector_units.h"
#include "render/render_paths.h"
#include "render/synthesis_steps.h"
#include "render/vector_kernel.h"

namespace {

using namespace synthesis;

void RenderExact(Instrument instrument, uint8_t* buffer, int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    const int partialCount = RenderedPartialCount(instrument);
    const int16_t peakSum = PeakSum(instrument, partialCount);
    EnvelopeCursor cursors[PhaseTableSize];
    int16_t previousTime = std::numeric_limits<int16_t>::min();
    for (int32_t start = 0; start < sampleCount;) {
        const Stretch stretch = LayOutStretch(start, sampleCount, StretchMillis, previousTime);
        RenderExactStretch(instrument, partialCount, peakSum, stretch, cursors, phases, buffer + start);
        start += stretch.begin[stretch.millis];
    }
}

// The table of the innermost PhaseTableBinding; nullptr outside every one.
PhaseTable* boundTable = nullptr;

// The path of every render in this run, chosen once.
RenderPath RunPath() {
    static const RenderPath path = FastestPath(DetectVectorUnits());
    return path;
}

}  // namespace

PhaseTableBinding::PhaseTableBinding(PhaseTable& table) : previous_(boundTable) {
    boundTable = &table;
}

PhaseTableBinding::~PhaseTableBinding() {
    boundTable = previous_;
}

double NextPartialSample(double frequency, double& phase) {
    const double result = std::sin(phase);
    phase = Advance(phase, frequency * PhaseStepPerHertz);
    return result;
}

void RenderInstrumentWithPhases(Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                                double (&phases)[PhaseTableSize]) {
    RenderOnPath(RunPath(), instrument, buffer, sampleCount, phases);
}

void RenderInstrument(Instrument instrument, uint8_t* buffer, int32_t sampleCount) {
    if (!boundTable) {
        // A silent fresh table would give sounds that differ from the run's without a word.
        std::fputs("RenderInstrument: no phase table is bound\n", stderr);
        std::abort();
    }
    RenderInstrumentWithPhases(instrument, buffer, sampleCount, boundTable->phases);
}

const char* RenderPathName(RenderPath path) {
    switch (path) {
    case RenderPath::Avx2:
        return "avx2";
    case RenderPath::Avx512:
        return "avx512";
    case RenderPath::AdvSimd:
        return "advsimd";
    case RenderPath::Exact:
        break;
    }
    return "exact";
}

VectorUnits DetectVectorUnits() {
    VectorUnits units;
#if defined(__x86_64__)
    units.avx2 = __builtin_cpu_supports("avx2");
    units.fma = __builtin_cpu_supports("fma");
    units.avx512 = __builtin_cpu_supports("avx512f");
#elif defined(__aarch64__)
    units.advSimd = true;
#endif
    return units;
}

RenderPath FastestPath(VectorUnits units) {
#if defined(TIMBROLA_KERNEL_AVX512)
    if (units.avx512 && units.avx2 && units.fma) {
        return RenderPath::Avx512;
    }
#endif
#if defined(TIMBROLA_KERNEL_AVX2)
    if (units.avx2 && units.fma) {
        return RenderPath::Avx2;
    }
#endif
#if defined(TIMBROLA_KERNEL_ADVSIMD)
    if (units.advSimd) {
        return RenderPath::AdvSimd;
    }
#endif
    (void)units;
    return RenderPath::Exact;
}

const VectorKernel& BuiltKernel(RenderPath path) {
    switch (path) {
#define TIMBROLA_KERNEL_OF(unit, unitPath) \
    case RenderPath::unitPath:             \
        return unit::Kernel;
        TIMBROLA_BUILT_VECTOR_UNITS(TIMBROLA_KERNEL_OF)
#undef TIMBROLA_KERNEL_OF
    default:
        throw std::invalid_argument(std::string("no vector kernel for the ") + RenderPathName(path) + " path");
    }
}

void RenderOnPath(RenderPath path, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                  double (&phases)[PhaseTableSize]) {
    if (path == RenderPath::Exact) {
        RenderExact(instrument, buffer, sampleCount, phases);
        return;
    }
    BuiltKernel(path).render(instrument, buffer, sampleCount, phases);
}
