// xterm's pointer-shape escape: OSC 22 ; name ST.
#include "platform/terminal/pointer_shape.h"

#include <string_view>

namespace platform::terminal {
namespace {

std::string Escape(std::string_view cursorName) {
    return "\033]22;" + std::string(cursorName) + "\033\\";
}

}  // namespace

bool TakesPointerShape(const char* terminalType) {
    return terminalType && std::string_view(terminalType).starts_with("xterm");
}

std::string PointerShapeEscape(CursorShape shape, bool visible) {
    return Escape(shape == CursorShape::Wait && visible ? "watch" : "left_ptr");
}

// xterm's own pointer over text is the I-beam it calls "xterm".
std::string PointerResetEscape() {
    return Escape("xterm");
}

}  // namespace platform::terminal
