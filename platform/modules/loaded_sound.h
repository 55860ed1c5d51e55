// The program's sound calls, sndPlaySound and MessageBeep, served by the
// sound module. The module is loaded by the first sound, or ahead of it on a
// thread of its own once start-up is done; a module that is present but
// cannot be loaded leaves the program silent, said once on standard error.
#pragma once

#include <filesystem>

namespace platform {

// True when the sound module's file is where the program looks for it.
bool SoundModulePresent();

// Starts loading the module (and starting the sound system) on a thread of
// its own; the next sound call waits for it. Does nothing the second time.
void LoadSoundInBackground();

// Waits for a background load to end; call before the process exits.
void FinishLoadingSound();

}  // namespace platform
