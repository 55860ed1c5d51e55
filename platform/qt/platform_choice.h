// Which Qt platform plugin can show a window in this process, decided
// before any QGuiApplication exists (Qt aborts the process when the plugin
// it was told to use cannot connect).
#pragma once

#include <string>
#include <vector>

namespace platform {

struct QtPlatformChoice {
    // The value for QT_QPA_PLATFORM; empty when nothing can show a window.
    std::string platform;
    // Plugins that would have been tried, whose display server answers (or
    // that need none) but that are not installed, in the order of trying.
    std::vector<std::string> missingPlugins;
};

// The plugins Qt itself would try, in its order, kept where they are
// installed and their display server answers: QT_QPA_PLATFORM's list when
// it is set; otherwise Wayland first when WAYLAND_DISPLAY is set or the
// session is a Wayland one (XDG_SESSION_TYPE), then X11.
QtPlatformChoice ChooseQtPlatform();
// The same, with the plugins looked for in these "platforms" folders only.
QtPlatformChoice ChooseQtPlatform(const std::vector<std::string>& pluginFolders);

// What to tell the user when a display is there but its plugin is not, as
// a phrase ("Qt's Wayland platform plugin ... is not installed (...)");
// empty when no plugin is missing.
std::string DescribeMissingPlugins(const QtPlatformChoice& choice);

}  // namespace platform
