// The desktop front end: the dialog manager's windows as Qt 6 widgets.
#pragma once

#include <memory>

#include "platform/frontend.h"

namespace platform {

// A Qt front end when a display can be opened; nullptr otherwise. It uses
// the QApplication the process already has, or makes one that sees only
// argv[0] (the program takes no command line, so none goes to Qt either).
// Its input goes to dialogs, which must outlive it.
[[nodiscard]] std::unique_ptr<FrontEnd> OpenQtFrontEnd(int& argc, char** argv, DialogInput& dialogs);

}  // namespace platform
