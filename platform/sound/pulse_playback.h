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

// A stream opened on the connection, which must be Ready, for the next sound
// of that format, corked until it plays: on PipeWire a new stream takes some
// milliseconds to be linked to its sink, which a press would wait for.
// Nothing when the server takes no such stream. Goes before the connection.
[[nodiscard]] std::unique_ptr<Playback> OpenAheadOnPulseServer(PulseConnection& connection, const SoundFormat& format);

// Starts playing the sound on the connection, which must be Ready, on the
// stream opened ahead when it is of the sound's format (openedAhead is spent
// either way). When the server refuses a stream of that format, gives nothing
// and leaves the sound with the caller; when it stops answering, gives
// nothing and takes the sound.
[[nodiscard]] std::unique_ptr<Playback> PlayOnPulseServer(PulseConnection& connection,
                                                          std::unique_ptr<SoundSource>& sound,
                                                          std::unique_ptr<Playback>& openedAhead);

}  // namespace platform
