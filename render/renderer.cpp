// The renderer: additive synthesis of one instrument into unsigned 8-bit
// samples, on the exact path or on the vector path this CPU runs fastest.
// The exact path goes a stretch of up to 48 ms at a time (see
// render/synthesis_steps.cpp); the vector path gives the same bytes (see
// render/vector_render.h).
#include "render/renderer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "render/render_paths.h"
#include "render/synthesis_steps.h"
#include "render/vector_paths.h"

namespace {

using namespace synthesis;

#if defined(TIMBROLA_AVX2_PATH)
// Most that our x86-64 sine and libm's sin() can differ, taken generously:
// its reckoning gives below 4.7e-9.
constexpr double X86SineError = 1e-8;
#endif

#if defined(TIMBROLA_ADVSIMD_PATH)
// Most that SLEEF's 3.5-ulp sine and libm's sin() (below 1 ulp) can differ,
// taken generously: 3.5 + 1 ulp of 1.0 is below 1e-15.
constexpr double AdvSimdSineError = 1e-14;
#endif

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
#if defined(TIMBROLA_AVX2_PATH)
    if (units.avx512 && units.avx2 && units.fma) {
        return RenderPath::Avx512;
    }
    if (units.avx2 && units.fma) {
        return RenderPath::Avx2;
    }
#endif
#if defined(TIMBROLA_ADVSIMD_PATH)
    if (units.advSimd) {
        return RenderPath::AdvSimd;
    }
#endif
    (void)units;
    return RenderPath::Exact;
}

BlockSine PathSine(RenderPath path) {
    switch (path) {
#if defined(TIMBROLA_AVX2_PATH)
    case RenderPath::Avx2:
        return {SineAvx2, X86SineError};
    case RenderPath::Avx512:
        return {SineAvx512, X86SineError};
#endif
#if defined(TIMBROLA_ADVSIMD_PATH)
    case RenderPath::AdvSimd:
        return {SineAdvSimd, AdvSimdSineError};
#endif
    default:
        return {nullptr, 0.0};
    }
}

void RenderWithBlockSine(RenderPath path, const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer,
                         int32_t sampleCount, double (&phases)[PhaseTableSize]) {
    switch (path) {
#if defined(TIMBROLA_AVX2_PATH)
    case RenderPath::Avx2:
        return RenderVectorAvx2(sine, guard, instrument, buffer, sampleCount, phases);
    case RenderPath::Avx512:
        return RenderVectorAvx512(sine, guard, instrument, buffer, sampleCount, phases);
#endif
#if defined(TIMBROLA_ADVSIMD_PATH)
    case RenderPath::AdvSimd:
        return RenderVectorAdvSimd(sine, guard, instrument, buffer, sampleCount, phases);
#endif
    default:
        return RenderExact(instrument, buffer, sampleCount, phases);
    }
}

void RenderOnPath(RenderPath path, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                  double (&phases)[PhaseTableSize]) {
    if (path == RenderPath::Exact) {
        RenderExact(instrument, buffer, sampleCount, phases);
        return;
    }
    RenderWithBlockSine(path, PathSine(path), Guard::On, instrument, buffer, sampleCount, phases);
}
