/*
 * Sends both calls through Prepared(), which connects the service before its first use and
 * afterwards hands back the same one.
 */
#include "tests/sound/bound_sound_service.h"

#include "platform/dialog/dialog_manager.h"

namespace {

void RingCurrentBell(void*) {
    platform::DialogManager::Current().RingBell();
}

}  // namespace

BoundSoundService::BoundSoundService() : service_(RingCurrentBell, nullptr) {}

int BoundSoundService::PlayFile(const char* fileName, unsigned int flags) {
    return Prepared().PlayFile(fileName, flags);
}

int BoundSoundService::Beep(unsigned int type) {
    return Prepared().Beep(type);
}

platform::SoundService& BoundSoundService::Prepared() {
    if (!prepared_) {
        service_.Prepare();
        // Set only after Prepare() returns, so a throw there leaves the next call to try again.
        prepared_ = true;
    }
    return service_;
}
