// Window and control placement in character cells.
#include "platform/terminal/cell_layout.h"

#include <algorithm>
#include <cwchar>
#include <utility>

namespace platform::terminal {
namespace {

constexpr int UnitsPerColumn = 4;
constexpr int UnitsPerRow = 8;

// A message box wraps its text at this many cells, or less on a narrow screen.
constexpr int MessageTextMaxWidth = 60;
// This floor wins over the screen's width, so on a very narrow terminal the box comes out too wide
// and LayOut reports that it doesn't fit.
constexpr int MessageTextMinWidth = 16;
// Blank cells between a message box's border and its content.
constexpr int MessageMargin = 2;
// A message box button: its label between "[ " ... " ]" and at least this wide.
constexpr int MessageButtonMinWidth = 8;
constexpr int MessageButtonGap = 2;

// One character at the start of text, as the terminal shows it.
struct Glyph {
    // At least 1, so the loops that step through text by this amount always advance.
    std::size_t bytes;
    int cells;
};

// In the locale's encoding; a byte that starts no character is shown as one cell.
Glyph FirstGlyph(std::string_view text) {
    // A fresh state for each call: no half-read character carries over from an earlier one.
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, text.data(), text.size(), &state);
    // Length 0 is a NUL character. The error results of mbrtowc, for an invalid or a cut-off
    // sequence, are the largest size_t values and so exceed text.size().
    if (length == 0 || length > text.size()) return {1, 1};
    // wcwidth gives -1 for a character that can't be printed; it counts as one cell below.
    const int cells = wcwidth(character);
    return {length, cells < 0 ? 1 : cells};
}

// Rounds up, for values that are not negative: 10 units at 4 to a column give 13 / 4 = 3 columns.
int CeilDiv(int value, int divisor) {
    return (value + divisor - 1) / divisor;
}

// Puts the frame labels into the borders of a laid-out frame: caption at the
// left of the top border and the busy mark at its right; the hints at the
// right of the bottom border. A label that leaves no room is left out, and
// so are the busy mark and the hints of a window that takes no input: the
// owner of a box, which waits for the box's answer.
void PlaceFrameLabels(WindowCells& cells, const WindowView& view, bool withBusy, bool withMinimize) {
    const CellRect& frame = cells.frame;
    const int right = frame.column + frame.width - 1;  // the corner column

    // The column just past the last one the caption may use; one border cell stays between it and
    // the corner or the busy mark.
    int captionEnd = right - 1;
    // The 8 spare cells leave room for a short piece of caption: in a frame 14 wide at column 0,
    // the 6-cell mark takes columns 6 to 11 and the caption columns 2 to 4.
    if (const int busyWidth = TextWidth(BusyMark); withBusy && view.enabled && frame.width >= busyWidth + 8) {
        cells.busy = CellRect{right - 1 - busyWidth, frame.row, busyWidth, 1};
        captionEnd = cells.busy->column - 1;
    }
    const int captionColumn = frame.column + 2;
    // The 2 added cells are the blanks around the caption. The inner max keeps the upper bound
    // from going below 0, since std::clamp needs its bounds in order.
    cells.caption = CellRect{captionColumn, frame.row,
                             std::clamp(TextWidth(view.caption) + 2, 0, std::max(0, captionEnd - captionColumn)), 1};

    const int bottom = frame.row + frame.height - 1;
    int hintEnd = right - 1;  // one border cell after the last hint
    if (!view.enabled) return;
    if (view.hasSystemMenu) {
        // The close hint is placed first, so it is the one kept when the border is too short for
        // both. It needs a frame 22 cells wide; with the minimise hint beside it, 36.
        if (const int closeWidth = TextWidth(CloseHint); hintEnd - closeWidth >= frame.column + 2) {
            cells.close = CellRect{hintEnd - closeWidth, bottom, closeWidth, 1};
            hintEnd = cells.close->column - 1;
        }
    }
    if (withMinimize && view.hasMinimizeBox) {
        if (const int minimizeWidth = TextWidth(MinimizeHint); hintEnd - minimizeWidth >= frame.column + 2)
            cells.minimize = CellRect{hintEnd - minimizeWidth, bottom, minimizeWidth, 1};
    }
}

// A frame of that size centred on the area, kept on the screen where it fits.
CellRect Centred(int width, int height, const CellRect& area, int columns, int rows) {
    // The area may be smaller than the frame: a width of 30 over an area of 20 at column 10 starts
    // at 10 - 5 = 5.
    CellRect frame{area.column + (area.width - width) / 2, area.row + (area.height - height) / 2, width, height};
    // The max comes last, so a frame wider than the screen starts at column 0 instead of at a
    // negative one. The same holds for the rows below.
    frame.column = std::max(0, std::min(frame.column, columns - width));
    frame.row = std::max(0, std::min(frame.row, rows - height));
    return frame;
}

// The icon sits in the bottom left corner: two border rows with the restore hint on the row
// between them. Its width leaves room for the whole caption in the top border and the close hint
// in the bottom one.
WindowCells LayOutIcon(const WindowView& view, int rows) {
    WindowCells cells;
    cells.id = view.id;
    cells.minimized = true;
    const int width = std::max({TextWidth(view.caption) + 6, TextWidth(RestoreHint) + 2, TextWidth(CloseHint) + 4});
    cells.frame = CellRect{0, std::max(0, rows - 3), width, 3};
    PlaceFrameLabels(cells, view, false, false);
    // Set here because PlaceFrameLabels was told to leave the minimise hint out; the same field
    // carries the restore hint, inside the frame.
    cells.minimize = CellRect{cells.frame.column + 1, cells.frame.row + 1, TextWidth(RestoreHint), 1};
    return cells;
}

// Sizes are rounded up so that the client area is not cut short, and the 2 added cells are the
// border. Control positions are relative to the client area, which starts one cell inside the
// frame.
WindowCells LayOutDialog(const WindowView& view, int columns, int rows) {
    WindowCells cells;
    cells.id = view.id;
    const int width = CeilDiv(view.width, UnitsPerColumn) + 2;
    const int height = CeilDiv(view.height, UnitsPerRow) + 2;
    if (view.placedByWindowManager) {
        cells.frame = Centred(width, height, CellRect{0, 0, columns, rows}, columns, rows);
    } else {
        cells.frame = CellRect{view.x / UnitsPerColumn, view.y / UnitsPerRow, width, height};
        cells.frame.column = std::max(0, std::min(cells.frame.column, columns - width));
        cells.frame.row = std::max(0, std::min(cells.frame.row, rows - height));
    }
    const int clientColumn = cells.frame.column + 1;
    const int clientRow = cells.frame.row + 1;
    for (const ControlView& control : view.controls) {
        if (!control.visible) continue;
        const int left = control.x / UnitsPerColumn;
        const int top = control.y / UnitsPerRow;
        // The width is the distance between the two rounded edges, so controls that touch in
        // dialog units still touch in cells: x 6 and width 8 give columns 1 and 2, and a neighbour
        // at x 14 starts at column 3. At least one cell is kept, so that a thin control can still
        // be hit.
        const int controlWidth = std::max(1, (control.x + control.width) / UnitsPerColumn - left);
        const int controlHeight = std::max(1, (control.y + control.height) / UnitsPerRow - top);
        cells.controls.push_back(
            {control.id, CellRect{clientColumn + left, clientRow + top, controlWidth, controlHeight}});
    }
    PlaceFrameLabels(cells, view, true, true);
    return cells;
}

// The 4 added cells are the brackets and their blanks: "OK" needs 6 and gets the minimum of 8.
int ButtonWidth(const ControlView& button) {
    return std::max(MessageButtonMinWidth, TextWidth(button.text) + 4);
}

// Only the texts, kinds and visibility of the controls count here; their positions and sizes in
// the view are not used. The owner, when given, must already be laid out, as the box is centred on
// its frame.
WindowCells LayOutMessageBox(const WindowView& view, const WindowCells* owner, int columns, int rows) {
    WindowCells cells;
    cells.id = view.id;
    const bool icon = view.icon == MessageIcon::Exclamation;
    const int iconWidth = icon ? TextWidth(ExclamationIcon) + 1 : 0;
    // What is left after the border, both margins and the icon: 40 columns with the icon give 40 -
    // 2 - 4 - 4 = 30 cells.
    const int wrapWidth =
        std::max(MessageTextMinWidth, std::min(MessageTextMaxWidth, columns - 2 - 2 * MessageMargin - iconWidth));

    std::vector<const ControlView*> texts, buttons;
    for (const ControlView& control : view.controls) {
        if (!control.visible) continue;
        (control.kind == ControlKind::PushButton ? buttons : texts).push_back(&control);
    }
    int textWidth = 0, textHeight = 0;
    for (const ControlView* text : texts) {
        const std::vector<std::string> lines = WrapText(text->text, wrapWidth);
        for (const std::string& line : lines)
            textWidth = std::max(textWidth, TextWidth(line));
        textHeight += static_cast<int>(lines.size());
    }
    // One row is kept even without text, so the icon has a place.
    textHeight = std::max(textHeight, 1);
    int buttonsWidth = 0;
    for (const ControlView* button : buttons)
        buttonsWidth += ButtonWidth(*button) + (buttonsWidth ? MessageButtonGap : 0);

    // The widest of the text, the button row, the caption and the close hint decides, so both
    // labels fit the border of this frame.
    const int innerWidth = std::max({2 * MessageMargin + iconWidth + textWidth, 2 * MessageMargin + buttonsWidth,
                                     TextWidth(view.caption) + 4, TextWidth(CloseHint) + 2});
    const int width = innerWidth + 2;
    // Besides the text: two border rows and a blank row above and below it, plus a row for the
    // buttons when there are any.
    const int height = textHeight + (buttons.empty() ? 4 : 5);
    const CellRect area = owner ? owner->frame : CellRect{0, 0, columns, rows};
    cells.frame = Centred(width, height, area, columns, rows);

    const int contentColumn = cells.frame.column + 1 + MessageMargin;
    if (icon) cells.icon = CellRect{contentColumn, cells.frame.row + 2, TextWidth(ExclamationIcon), 1};
    int textRow = cells.frame.row + 2;
    for (const ControlView* text : texts) {
        // Wrapped to the same width as in the measuring pass above; another width would give line
        // counts that don't match the box's height.
        const int lines = static_cast<int>(WrapText(text->text, wrapWidth).size());
        cells.controls.push_back({text->id, CellRect{contentColumn + iconWidth, textRow, textWidth, lines}});
        textRow += lines;
    }
    int buttonColumn = cells.frame.column + (width - buttonsWidth) / 2;
    for (const ControlView* button : buttons) {
        cells.controls.push_back(
            {button->id, CellRect{buttonColumn, cells.frame.row + height - 2, ButtonWidth(*button), 1}});
        buttonColumn += ButtonWidth(*button) + MessageButtonGap;
    }
    // A box waits for its answer: not busy, whatever the pointer shows.
    PlaceFrameLabels(cells, view, false, false);
    return cells;
}

}  // namespace

// The right and bottom edges are exclusive, so adjoining rectangles share no cell and an empty one
// contains nothing.
bool CellRect::Contains(int atColumn, int atRow) const {
    return atColumn >= column && atColumn < column + width && atRow >= row && atRow < row + height;
}

// Where controls overlap, the earlier one in template order wins. The pointer refers into controls
// and lasts only while that vector is unchanged.
const ControlCells* WindowCells::ControlAt(int column, int row) const {
    for (const ControlCells& control : controls)
        if (control.rect.Contains(column, row)) return &control;
    return nullptr;
}

const CellRect* WindowCells::ControlRect(int controlId) const {
    for (const ControlCells& control : controls)
        if (control.id == controlId) return &control.rect;
    return nullptr;
}

int TextWidth(std::string_view text) {
    int cells = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Glyph glyph = FirstGlyph(text.substr(at));
        cells += glyph.cells;
        at += glyph.bytes;
    }
    return cells;
}

// The result is a view into text, and is empty when the first character alone is too wide. A wide
// character is not split: three cells hold only one character of width 2.
std::string_view ClipText(std::string_view text, int width) {
    int cells = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Glyph glyph = FirstGlyph(text.substr(at));
        if (cells + glyph.cells > width) return text.substr(0, at);
        cells += glyph.cells;
        at += glyph.bytes;
    }
    return text;
}

// Each paragraph is filled word by word. Runs of spaces shrink to one and leading spaces are
// dropped; a text that ends in a line break gets a last empty line.
std::vector<std::string> WrapText(std::string_view text, int width) {
    width = std::max(width, 1);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        const std::size_t firstLine = lines.size();
        std::string line;
        for (std::size_t at = 0; at < paragraph.size();) {
            const std::size_t wordEnd = std::min(paragraph.find(' ', at), paragraph.size());
            std::string_view word = paragraph.substr(at, wordEnd - at);
            at = wordEnd + 1;
            if (word.empty()) continue;
            // The 1 is the space before the word: at width 10, "hello world" needs 5 + 1 + 5 = 11
            // cells and becomes two lines.
            if (!line.empty() && TextWidth(line) + 1 + TextWidth(word) > width)
                lines.push_back(std::exchange(line, {}));
            // Cuts whole lines off a long word and leaves the rest to start the next line: at
            // width 4, "abcdefghij" gives "abcd" and "efgh", and "ij" stays in hand.
            while (TextWidth(word) > width) {
                if (!line.empty()) lines.push_back(std::exchange(line, {}));
                std::string_view head = ClipText(word, width);
                // A character wider than the line takes a line of its own.
                if (head.empty()) head = word.substr(0, FirstGlyph(word).bytes);
                lines.emplace_back(head);
                word.remove_prefix(head.size());
            }
            if (word.empty()) continue;
            if (!line.empty()) line += ' ';
            line += word;
        }
        // An empty paragraph is one empty line; a word cut to whole lines leaves none.
        if (!line.empty() || lines.size() == firstLine) lines.push_back(std::move(line));
        if (end == text.size()) return lines;
        start = end + 1;
    }
}

// The order matters: a message box finds its owner only among the windows laid out before it, and
// is otherwise centred on the screen.
ScreenLayout LayOut(const std::vector<WindowView>& windows, int columns, int rows) {
    ScreenLayout layout;
    layout.columns = columns;
    layout.rows = rows;
    for (const WindowView& view : windows) {
        WindowCells cells;
        if (view.kind == WindowKind::MessageBox) {
            // Points into layout.windows, so it must be used before the push_back below, which may
            // move the elements.
            const WindowCells* owner = nullptr;
            for (const WindowCells& laidOut : layout.windows)
                if (view.owner && laidOut.id == *view.owner) owner = &laidOut;
            cells = LayOutMessageBox(view, owner, columns, rows);
        } else if (view.minimized) {
            cells = LayOutIcon(view, rows);
        } else {
            cells = LayOutDialog(view, columns, rows);
        }
        // Sizes alone are enough, as the layout functions shift a frame onto the screen wherever
        // it fits.
        layout.neededColumns = std::max(layout.neededColumns, cells.frame.width);
        layout.neededRows = std::max(layout.neededRows, cells.frame.height);
        layout.windows.push_back(std::move(cells));
    }
    layout.fits = layout.neededColumns <= columns && layout.neededRows <= rows;
    return layout;
}

std::optional<Hit> HitTest(const ScreenLayout& layout, int column, int row) {
    // Windows that don't fit are replaced by a notice, so their cells must not react to the mouse.
    if (!layout.fits) return std::nullopt;
    for (auto window = layout.windows.rbegin(); window != layout.windows.rend(); ++window) {
        if (!window->frame.Contains(column, row)) continue;
        // Tested before the minimised case, or a click on an icon's close hint would restore the
        // window.
        if (window->close && window->close->Contains(column, row)) return Hit{window->id, Hit::Kind::Close, 0};
        if (window->minimized || (window->minimize && window->minimize->Contains(column, row)))
            return Hit{window->id, Hit::Kind::Minimize, 0};
        if (const ControlCells* control = window->ControlAt(column, row))
            return Hit{window->id, Hit::Kind::Control, control->id};
        return std::nullopt;  // the top window covers whatever lies beneath
    }
    return std::nullopt;
}

}  // namespace platform::terminal
