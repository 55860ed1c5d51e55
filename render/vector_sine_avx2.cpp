// SLEEF's 4-lane sine over a block, compiled for AVX2; SLEEF declares its
// AVX2 functions only where AVX2 is enabled. Nothing else is compiled here.
#include <immintrin.h>
#include <sleef.h>

#include "render/vector_paths.h"

void SineAvx2(const double* phases, double* sines, int32_t count) {
    for (int32_t i = 0; i < count; i += 4) {
        _mm256_storeu_pd(sines + i, Sleef_sind4_u35avx2(_mm256_loadu_pd(phases + i)));
    }
}
