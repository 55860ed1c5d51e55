// A sound played straight to a PulseAudio server (or one that speaks its
// protocol), in the sound's own format. Its stream asks the server for a
// generous latency so that the server may rewind what its sink has already
// mixed ahead and play the sound at once, and the end is known from the
// server's own account of what its sink has played.
#pragma once

#include "platform/sound/playback.h"

#include <memory>

namespace platform {

// True when sounds should go to a PulseAudio server: SDL_AUDIODRIVER is
// unset, empty, or names SDL's PulseAudio driver first.
[[nodiscard]] bool PulseAudioWanted();

// Connects to the default server and starts playing the sound. Without a
// server, or when it refuses a stream of that format, gives nothing and
// leaves the sound untouched for another output.
[[nodiscard]] std::unique_ptr<Playback> PlayOnPulseServer(std::unique_ptr<SoundSource>& sound);

}  // namespace platform
