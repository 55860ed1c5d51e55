// The desktop front end: the dialog manager's windows as Qt 6 widgets.
#pragma once

#include "platform/front_end_opening.h"

namespace platform {

// A Qt front end when a display can be opened; otherwise none, and why (a
// display that is there but whose plugin is missing says so, rather than
// that there is none). It uses the QApplication the process already has, or
// makes one that sees only argv[0] (the program takes no command line, so
// none goes to Qt either). Its input goes to dialogs, which must outlive it.
[[nodiscard]] FrontEndOpening OpenQtFrontEnd(int argc, char** argv, DialogInput& dialogs);

}  // namespace platform
