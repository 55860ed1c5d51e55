// The records of the built-in table, made from whole arrays so that every
// count is the length of the array it counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/instrument.h"
#include "render/renderer.h"

// A partial over two whole envelope arrays.
template <std::size_t AmpCount, std::size_t FreqCount>
constexpr Partial MakePartial(const EnvelopePoint (&amp)[AmpCount], const EnvelopePoint (&freq)[FreqCount]) {
    return {static_cast<int16_t>(AmpCount), amp, static_cast<int16_t>(FreqCount), freq};
}

// An instrument of the given duration (ms) over a whole array of partials.
template <std::size_t PartialCount>
constexpr Instrument MakeInstrument(int16_t duration, const Partial (&partials)[PartialCount]) {
    static_assert(PartialCount <= PhaseTableSize, "more partials than the renderer keeps phases for");
    return {duration, static_cast<int16_t>(PartialCount), partials};
}
