// A phase table of its own, bound while it lives, as a run of the program
// binds the one it owns: for tests and benchmarks that render as the program
// does, each from the phases of program start.
#pragma once

#include "render/renderer.h"

struct BoundPhaseTable {
    PhaseTable table;
    const PhaseTableBinding binding{table};
};
