// A sound played straight to a PulseAudio server (or one that speaks its
// protocol), in the sound's own format, on the run's connection. On a
// PulseAudio server its stream asks for a generous latency so that the
// server may rewind what its sink has already mixed ahead and play the sound
// at once; PipeWire has no such rewind and is asked for a shorter one. The end
// is known from the server's own account of what its sink has played.
#pragma once

#include "platform/sound/playback.h"
#include "platform/sound/pulse_connection.h"

#include <memory>

namespace platform {

// True when sounds should go to a PulseAudio server: SDL_AUDIODRIVER is
// unset, empty, or names SDL's PulseAudio driver first.
[[nodiscard]] bool PulseAudioWanted();

// Starts playing the sound on the connection, which must be Ready. When the
// server refuses a stream of that format, gives nothing and leaves the sound
// with the caller; when it stops answering, gives nothing and takes the sound.
[[nodiscard]] std::unique_ptr<Playback> PlayOnPulseServer(PulseConnection& connection,
                                                          std::unique_ptr<SoundSource>& sound);

}  // namespace platform
