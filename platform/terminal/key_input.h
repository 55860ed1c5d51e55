// Terminal input decoded into what the front end acts on: a key of the
// dialog keyboard interface (Tab, Shift+Tab, Space, Enter, Esc, the arrow
// keys), the frame commands (F9 minimise or restore; F10, Ctrl+Q, or Alt+F4
// where the terminal sends it, close), the left mouse button going down or
// up at a cell, a new terminal size, a request to redraw (Ctrl+L), or the
// end of the terminal (hung up: no input will ever come).
#pragma once

#include <curses.h>

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/frontend.h"

namespace platform::terminal {

// The curses code of Alt+F4: xterm reports F1..F12 with Alt held as F49..F60.
inline constexpr int AltF4Key = KEY_F(4 + 48);
// The start of an SGR mouse report ("ESC [ < button ; column ; row M" for a
// press, "m" for a release) and the code it is given where curses does not
// decode it itself.
inline constexpr const char* SgrMouseStart = "\033[<";
inline constexpr int SgrMouseKey = KEY_MAX + 1;

struct InputEvent {
    enum class Kind { None, Key, Minimize, Close, MouseDown, MouseUp, MouseClick, Resize, Redraw, Hangup };
    Kind kind = Kind::None;
    DialogKey key = DialogKey::Tab;  // for Kind::Key
    int column = 0, row = 0;         // for the mouse kinds: the cell, 0-based
    bool operator==(const InputEvent&) const = default;
};

// What a curses key code (from keypad mode) means; Kind::None for keys of no use here.
InputEvent DecodeKey(int code);

// What a curses mouse report means; Kind::None for other buttons and motion.
InputEvent DecodeMouse(const MEVENT& report);

// What the rest of an SGR mouse report after its start means; Kind::None for
// other buttons, motion and text that is no such report.
InputEvent DecodeSgrMouse(std::string_view rest);

// Waits up to timeout (for ever when empty) for one input on the screen's
// terminal, read from inputFd; Kind::None when nothing usable came.
InputEvent ReadInput(WINDOW* screen, int inputFd, std::optional<std::chrono::milliseconds> timeout);

}  // namespace platform::terminal
