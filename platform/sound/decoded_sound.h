// A sound file decoded into interleaved samples in the format closest to the
// file's own: rate in hertz, channel count, one of four sample formats.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

// How one sample is stored; multi-byte formats are in the machine's byte order.
enum class SampleFormat { Unsigned8, Signed8, Signed16, Signed32, Float32 };

// Decoded samples ready for a sound device.
struct DecodedSound {
    int sampleRate = 0;  // frames per second
    int channels = 0;    // samples per frame, interleaved
    SampleFormat format = SampleFormat::Unsigned8;
    std::vector<std::uint8_t> bytes;  // every frame, in file order
};

// Bytes one sample of that format takes.
int BytesPerSample(SampleFormat format);

// Every frame of the file, or nothing when it can't be opened or decoded,
// holds more channels than a device takes or more bytes than memory does. Integer PCM keeps its exact sample
// values (24-bit widened to 32-bit); everything else is decoded to 32-bit float.
std::optional<DecodedSound> DecodeSoundFile(const std::filesystem::path& file);

}  // namespace platform
