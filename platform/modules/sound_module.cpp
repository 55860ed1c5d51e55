// The sound module's entry: a sound service for the program that loads it,
// behind C calls.
#include "platform/modules/module_entries.h"
#include "platform/sound/sound_service.h"

namespace {

platform::SoundService& Service(void* service) {
    return *static_cast<platform::SoundService*>(service);
}

void* Open(void (*ringBell)(void*), void* bellContext) {
    try {
        return new platform::SoundService(ringBell, bellContext);
    } catch (...) {
        return nullptr;  // nothing is thrown across the seam
    }
}

void Prepare(void* service) {
    Service(service).Prepare();
}

int PlayFile(void* service, const char* fileName, unsigned int flags) {
    return Service(service).PlayFile(fileName, flags);
}

int Beep(void* service, unsigned int type) {
    return Service(service).Beep(type);
}

void Close(void* service) {
    delete &Service(service);
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const SoundModuleEntry timbrola_sound_entry_2{platform::SoundModuleVersion, Open, Prepare, PlayFile, Beep, Close};
