// What the tests and benchmarks reach of the vector paths beyond a render:
// each path's vector sine; a render with a sine of the test's, guarded or
// not, to show what the guard protects against; and a render that leaves out
// one step, to measure it. Nothing the program renders goes this way.
#pragma once

#include <cstdint>

#include "render/instrument.h"
#include "render/render_paths.h"
#include "render/renderer.h"
#include "render/vector_kernel.h"
#include "render/vector_kernel_testing.h"

// A sine of a block: sines[i] = sin(phases[i]) for i < count, count a
// multiple of 4, each within maxError of what sin() gives, wherever
// |phase| <= VectorPhaseLimit.
struct BlockSine {
    BlockSineFunction compute;
    double maxError;
};

// The vector sine of a vector path; throws std::invalid_argument for a path
// with no vector kernel in this program.
BlockSine PathSine(RenderPath path);

// Whether a vector path checks each sample against the truncation points.
enum class Guard { On, Off };

// The vector path with a sine of the caller's; throws std::invalid_argument
// for a path with no vector kernel in this program.
void RenderWithBlockSine(RenderPath path, const BlockSine& sine, Guard guard, Instrument instrument, uint8_t* buffer,
                         int32_t sampleCount, double (&phases)[PhaseTableSize]);

// Renders on a vector path leaving out one step of its kernel, for measuring
// what that step costs; the bytes are wrong but for KernelStep::None. Throws
// std::invalid_argument for a path with no vector kernel in this program.
void RenderWithout(RenderPath path, KernelStep step, Instrument instrument, uint8_t* buffer, int32_t sampleCount,
                   double (&phases)[PhaseTableSize]);
