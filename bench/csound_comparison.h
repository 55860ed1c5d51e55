// Csound rendering the same tables as the renderer, for the benchmark: an
// orchestra with one instrument per table, one table-lookup oscillator per
// partial under its two envelopes, generated from the tables.
#pragma once

#include <string>

#include "render/instrument.h"

// Csound's synthesis time for the instruments rendered once each, in
// microseconds: the time of a score that plays them ten times over, less
// that of an empty score, divided by ten; the best of the rounds.
struct CsoundTimes {
    bool ran = false;
    std::string why;  // when it did not run
    int rounds = 0;
    double ksmps1 = 0.0;
    double ksmps22 = 0.0;
};

CsoundTimes MeasureCsound(const Instrument* instruments, int count);
