// The sound module's entry: the sound calls as the layer defines them, with
// the sound system started ahead of the first sound when asked.
#include "platform/modules/module_entries.h"
#include "platform/sound/audio_session.h"
#include "platform/winapi.h"

namespace {

int Prepare() {
    return platform::AudioSession::Instance().Start() ? 1 : 0;
}

int PlayFile(const char* fileName, unsigned int flags) {
    return sndPlaySound(fileName, flags);
}

int Beep(unsigned int type) {
    return MessageBeep(type);
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const SoundModuleEntry timbrola_sound_entry_1{Prepare, PlayFile, Beep};
