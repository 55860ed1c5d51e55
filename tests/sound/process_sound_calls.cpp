// sndPlaySound and MessageBeep for a test program that runs the application
// in its own process, as the program serves them from its sound module: one
// sound service for the test process, prepared on the first call, ringing
// the bell of the dialog manager current at the time.
#include "platform/dialog/dialog_manager.h"
#include "platform/sound/sound_service.h"
#include "platform/winapi.h"

namespace {

void RingCurrentBell(void*) {
    platform::DialogManager::Current().RingBell();
}

struct PreparedSound {
    platform::SoundService service{RingCurrentBell, nullptr};
    PreparedSound() { service.Prepare(); }
};

platform::SoundService& TestProcessSound() {
    static PreparedSound sound;
    return sound.service;
}

}  // namespace

BOOL sndPlaySound(LPCSTR fileName, UINT flags) {
    return TestProcessSound().PlayFile(fileName, flags);
}

BOOL MessageBeep(UINT type) {
    return TestProcessSound().Beep(type);
}
