// The sound module's entry: the sound calls served by one sound service, made
// when the module is prepared and kept for the run. A sound no output plays
// rings the bell of the program's current dialog manager.
#include "platform/dialog/dialog_manager.h"
#include "platform/modules/module_entries.h"
#include "platform/sound/sound_service.h"

namespace {

platform::SoundService* service = nullptr;  // set by Prepare, before any other call

void RingFrontEndBell(void*) {
    platform::DialogManager::Current().RingBell();
}

int Prepare() {
    static platform::SoundService run(RingFrontEndBell, nullptr);
    service = &run;
    service->Prepare();
    return 1;
}

int PlayFile(const char* fileName, unsigned int flags) {
    return service->PlayFile(fileName, flags);
}

int Beep(unsigned int type) {
    return service->Beep(type);
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const SoundModuleEntry timbrola_sound_entry_1{Prepare, PlayFile, Beep};
