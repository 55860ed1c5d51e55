// The mouse pointer's shape over a terminal window, for terminals that take
// xterm's pointer-shape escape (OSC 22 with an X cursor-font name): the
// watch while the program is busy, the left arrow otherwise.
#pragma once

#include <string>

#include "platform/frontend.h"

namespace platform::terminal {

// True for a terminal type (the TERM value) that takes the pointer-shape escape.
bool TakesPointerShape(const char* terminalType);

// The escape that shows the pointer for that cursor state.
std::string PointerShapeEscape(CursorShape shape, bool visible);

// The escape that gives the terminal its own pointer back.
std::string PointerResetEscape();

}  // namespace platform::terminal
