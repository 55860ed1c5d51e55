// Keeps SDL and the ALSA library from writing to stderr: the layer reports
// sound failures through return values only.
#pragma once

namespace platform {

// Installs silent log and error handlers in SDL and ALSA, for the whole process.
void SilenceAudioBackends();

}  // namespace platform
