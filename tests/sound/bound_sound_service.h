// A sound service of its own, serving the program's sound calls
// (sndPlaySound and MessageBeep) while it lives, as a run of the program
// serves them from its sound module: for tests that run the application in
// their own process. The service connects on the first call, in the process
// that makes it (a test may fork in between); a warning or a default sound
// that no output plays rings the bell of the dialog manager current then.
#pragma once

#include "platform/modules/loaded_sound.h"
#include "platform/sound/sound_service.h"

class BoundSoundService final : public platform::SoundCalls {
public:
    BoundSoundService();
    BoundSoundService(const BoundSoundService&) = delete;
    BoundSoundService& operator=(const BoundSoundService&) = delete;

    int PlayFile(const char* fileName, unsigned int flags) override;
    int Beep(unsigned int type) override;

private:
    platform::SoundService& Prepared();

    platform::SoundService service_;
    bool prepared_ = false;
    const platform::SoundSession session_{*this};
};
