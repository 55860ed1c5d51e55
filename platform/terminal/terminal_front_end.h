// The terminal front end: the dialog manager's windows drawn with ncurses.
#pragma once

#include <memory>

#include "platform/frontend.h"

namespace platform {

// A terminal front end when standard input and output are a terminal; nullptr otherwise.
std::unique_ptr<FrontEnd> OpenTerminalFrontEnd();

}  // namespace platform
