#include "platform/terminal/terminal_front_end.h"

namespace platform {

std::unique_ptr<FrontEnd> OpenTerminalFrontEnd() { return nullptr; }

}  // namespace platform
