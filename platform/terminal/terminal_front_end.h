// The terminal front end: the dialog manager's windows drawn with ncurses
// when there is no display. Keys: Tab, Shift+Tab, Space, Enter, Esc and the
// arrow keys go to the dialog keyboard interface; F9 minimises and
// restores; F10, Ctrl+Q (which terminal emulators and window managers leave
// alone) and Alt+F4 where the terminal sends it close. The left mouse button
// clicks buttons and the frame's key hints. The hourglass shows as a busy
// mark in the frame and, in xterm, as the watch pointer. A terminal that
// hangs up closes the windows one by one, as the close key would.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"

namespace platform {

// A terminal front end when standard input and output are a terminal;
// nullptr otherwise. Its input goes to dialogs, which must outlive it.
[[nodiscard]] std::unique_ptr<FrontEnd> OpenTerminalFrontEnd(DialogInput& dialogs);
// Why OpenTerminalFrontEnd gave nullptr, as the end of a sentence ("there is
// no terminal that can show the dialog", or that the type in TERM is unknown).
std::string WhyNoTerminalFrontEnd();

}  // namespace platform
