// The desktop's choice of sound theme and whether event sounds are on.
#pragma once

#include <string>

namespace platform {

struct DesktopSoundSettings {
    std::string themeName = "freedesktop";
    bool eventSounds = true;
};

// As the desktop publishes them now; the defaults where it publishes nothing.
DesktopSoundSettings ReadDesktopSoundSettings();

}  // namespace platform
