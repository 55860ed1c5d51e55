// The desktop front end: the dialog manager's windows as Qt 6 widgets.
#pragma once

#include <memory>

#include "platform/frontend.h"

namespace platform {

// A Qt front end when a display can be opened; nullptr otherwise.
std::unique_ptr<FrontEnd> OpenQtFrontEnd(int& argc, char** argv);

}  // namespace platform
