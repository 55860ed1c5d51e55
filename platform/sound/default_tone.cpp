// The default tone: 150 ms of an 880 Hz sine at half of full scale, with a
// 2 ms linear rise and an exponential decay of time constant 40 ms.
#include "platform/sound/default_tone.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace platform {
namespace {

constexpr int Rate = 22050;  // frames per second
constexpr int Frames = Rate * 150 / 1000;
constexpr double Frequency = 880.0;  // hertz
constexpr double Peak = 0.5;         // of full scale
constexpr double RiseSeconds = 0.002;
constexpr double DecaySeconds = 0.040;

}  // namespace

DecodedSound DefaultTone() {
    DecodedSound tone;
    tone.sampleRate = Rate;
    tone.channels = 1;
    tone.format = SampleFormat::Signed16;
    tone.bytes.resize(Frames * sizeof(std::int16_t));
    for (int i = 0; i < Frames; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double envelope = std::min(1.0, t / RiseSeconds) * std::exp(-t / DecaySeconds);
        const double value = Peak * envelope * std::sin(2.0 * std::numbers::pi * Frequency * t);
        const auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0));
        std::memcpy(tone.bytes.data() + i * sizeof(sample), &sample, sizeof(sample));
    }
    return tone;
}

}  // namespace platform
