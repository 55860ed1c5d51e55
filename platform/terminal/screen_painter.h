// How the laid-out windows look in an ncurses window: each a box with its
// caption, the busy mark while the hourglass shows and its key hints in the
// border; push buttons as "[ Label ]" faces, greyed (dim) while disabled and
// highlighted as "[>Label<]" where they hold a visible focus; static text
// wrapped in its cells; a message box's exclamation icon. A terminal too
// small for the windows gets a notice instead.
#pragma once

#include <curses.h>

#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/terminal/cell_layout.h"

namespace platform::terminal {

// The attributes (colour pair included) of each part of a window.
struct Theme {
    attr_t body = A_NORMAL;  // window background, frame and static text
    attr_t caption = A_BOLD;
    attr_t hint = A_NORMAL;  // key hints in the bottom border
    attr_t busy = A_REVERSE | A_BOLD;
    attr_t button = A_REVERSE;
    attr_t focusedButton = A_REVERSE | A_BOLD;
    attr_t disabledButton = A_DIM;  // flat: shows even where the terminal has no dim
    attr_t icon = A_BOLD;
    attr_t notice = A_BOLD;
};

// The theme for the open screen: colours where the terminal has them, else attributes only.
Theme MakeTheme();

// The label row of a push button of that width: "[ Label ]", or "[>Label<]" when focused.
std::string ButtonFace(const std::string& label, int width, bool focused);

// Erases the window and draws the windows (views parallel to layout.windows, bottom first).
void PaintWindows(WINDOW* screen, const ScreenLayout& layout, const std::vector<WindowView>& views, bool busy,
                  const Theme& theme);

// Erases the window and says that the terminal is too small for the layout.
void PaintTooSmall(WINDOW* screen, const ScreenLayout& layout, const Theme& theme);

}  // namespace platform::terminal
