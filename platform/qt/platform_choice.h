// Which Qt platform plugin can show a window in this process, decided
// before any QGuiApplication exists (Qt aborts the process when the plugin
// it was told to use cannot connect).
#pragma once

#include <optional>
#include <string>

namespace platform {

// The value for QT_QPA_PLATFORM: the entries of a requested QT_QPA_PLATFORM
// list that are installed and, for xcb and wayland, whose display server
// answers; unrequested, an X server (DISPLAY, XWayland included) before a
// Wayland compositor (WAYLAND_DISPLAY). Empty when nothing can show a window.
std::optional<std::string> ChooseQtPlatform();

}  // namespace platform
