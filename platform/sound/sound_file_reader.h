// Sound files decoded by libsndfile a block at a time while they play, so a
// file of any length takes the same small memory.
#pragma once

#include "platform/sound/decoded_sound.h"

#include <filesystem>
#include <memory>

namespace platform {

// The file as a source of its frames, or nothing when it is no regular file
// (a FIFO, socket, device or directory, which is never waited on), can't be
// opened or decoded, or holds more channels than a device takes. Integer PCM
// keeps its exact sample values (24-bit widened to 32-bit); everything else
// is decoded to 32-bit float.
[[nodiscard]] std::unique_ptr<SoundSource> OpenSoundFile(const std::filesystem::path& file);

}  // namespace platform
