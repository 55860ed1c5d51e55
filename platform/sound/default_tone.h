// The built-in default sound, for machines with no sound theme: a short
// decaying 880 Hz sine, 16-bit mono at 22,050 frames per second.
#pragma once

#include "platform/sound/decoded_sound.h"

namespace platform {

// The tone's samples; the same every call.
DecodedSound DefaultTone();

}  // namespace platform
