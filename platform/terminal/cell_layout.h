// Where the shown windows go on a terminal, in character cells (columns and
// rows from the top-left corner, 0-based). A horizontal dialog unit is a
// quarter of a cell and a vertical one an eighth; every window is boxed by a
// one-cell frame that carries its caption, the busy mark and its key hints.
// A message box is sized here from its text and centred over its owner.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontend.h"

namespace platform::terminal {

// Frame labels; their cells are part of the layout so a mouse can hit them.
inline constexpr std::string_view BusyMark = " busy ";
inline constexpr std::string_view MinimizeHint = " F9 Minimize ";
inline constexpr std::string_view RestoreHint = " F9 Restore ";
inline constexpr std::string_view CloseHint = " F10/Ctrl+Q Close ";
// The exclamation icon of a message box, drawn left of its text.
inline constexpr std::string_view ExclamationIcon = "/!\\";

// A rectangle of cells.
struct CellRect {
    int column = 0, row = 0, width = 0, height = 0;

    // True when the cell at (column, row) lies inside.
    bool Contains(int atColumn, int atRow) const;
    bool operator==(const CellRect&) const = default;
};

// The cells of one control.
struct ControlCells {
    int id = 0;
    CellRect rect;
};

// The cells of one shown window. A minimised dialog is laid out as its icon.
struct WindowCells {
    WindowId id = 0;
    bool minimized = false;              // laid out as an icon: a click anywhere on it restores
    CellRect frame;                      // the border included
    CellRect caption;                    // in the top border, blanks around the caption included
    std::vector<ControlCells> controls;  // visible controls, in template order
    std::optional<CellRect> icon;        // a message box's exclamation mark
    std::optional<CellRect> busy;        // where the busy mark goes, in the top border; never on a message box
    std::optional<CellRect> minimize;    // the F9 hint (restore, when minimised), in the bottom border
    std::optional<CellRect> close;       // the close hint, in the bottom border

    // The control at that cell, or nullptr.
    const ControlCells* ControlAt(int column, int row) const;
    // The rectangle of that control, or nullptr when it is not laid out.
    const CellRect* ControlRect(int controlId) const;
};

// Every shown window on a screen of a given size, bottom first.
struct ScreenLayout {
    int columns = 0, rows = 0;              // the terminal
    int neededColumns = 0, neededRows = 0;  // the smallest terminal every window fits
    bool fits = true;                       // false: the windows don't fit; draw the notice instead
    std::vector<WindowCells> windows;       // in the order given: the last one is on top
};

// What a mouse cell hits: a control, or one of the frame's key hints.
struct Hit {
    enum class Kind { Control, Minimize, Close };
    WindowId window = 0;
    Kind kind = Kind::Control;
    int controlId = 0;  // for Kind::Control
    bool operator==(const Hit&) const = default;
};

// The cells text takes on the terminal, in the encoding of the locale's
// LC_CTYPE: two for a wide character, none for a combining one.
int TextWidth(std::string_view text);
// The longest prefix of text that is at most width cells wide, cut between
// characters; a combining character stays with the one it follows.
std::string_view ClipText(std::string_view text, int width);
// Text broken into lines of at most width cells: at line breaks, between
// words where possible, inside a word longer than a line. Never empty.
std::vector<std::string> WrapText(std::string_view text, int width);

// Lays out the windows (bottom first) on a screen of columns x rows cells.
ScreenLayout LayOut(const std::vector<WindowView>& windows, int columns, int rows);

// The topmost thing under the cell, if any.
std::optional<Hit> HitTest(const ScreenLayout& layout, int column, int row);

}  // namespace platform::terminal
