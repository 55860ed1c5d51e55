// How the desktop recognises the program's windows: under X11 by the
// window class (WM_CLASS), under Wayland by the app id, both matched against
// the installed desktop entry's name, which also brings the menu's name and
// icon; and the icon the windows show themselves.
#pragma once

namespace platform {

// Names the process's QApplication after the desktop entry and gives it the
// program's icon; before the first window is made.
void IdentifyApplication();

}  // namespace platform
