// The terminal front end: the dialog manager's windows drawn with ncurses
// when there is no display. Keys: Tab, Shift+Tab, Space, Enter, Esc and the
// arrow keys go to the dialog keyboard interface; F9 minimises and
// restores; F10, Ctrl+Q (which terminal emulators and window managers leave
// alone) and Alt+F4 where the terminal sends it close. The left mouse button
// clicks buttons and the frame's key hints. The hourglass shows as a busy
// mark in the frame and, in xterm, as the watch pointer. A terminal that
// hangs up closes the windows one by one, as the close key would.
#pragma once

#include "platform/front_end_opening.h"

namespace platform {

// A terminal front end when standard input and output are a terminal curses
// can drive; otherwise none, and why ("there is no terminal that can show
// the dialog", or that the type in TERM is unknown). Its input goes to
// dialogs, which must outlive it.
[[nodiscard]] FrontEndOpening OpenTerminalFrontEnd(DialogInput& dialogs);

}  // namespace platform
