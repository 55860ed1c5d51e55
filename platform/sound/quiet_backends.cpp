// Silent handlers for SDL's log (its disk driver's warning, its errors) and for
// the ALSA library's error lines ("cannot find card" on machines without one).
// SDL loads the same libasound.so.2 at run time, so the handler covers it.
#include "platform/sound/quiet_backends.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

namespace platform {
namespace {

void IgnoreSdlLog(void*, int, SDL_LogPriority, const char*) {}

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAudioBackends() {
    SDL_LogSetOutputFunction(IgnoreSdlLog, nullptr);
    snd_lib_error_set_handler(IgnoreAlsaError);
}

}  // namespace platform
