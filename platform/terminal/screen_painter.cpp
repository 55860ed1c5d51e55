// Drawing windows, controls and the too-small notice with ncurses.
#include "platform/terminal/screen_painter.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace platform::terminal {
namespace {

// Numbering starts at 1 because curses keeps pair 0 for the terminal's default colours. MakeTheme
// registers these numbers with init_pair and the theme refers to them through COLOR_PAIR, so a new
// pair also needs a row in Pairs.
enum Pair : short { BodyPair = 1, ButtonPair, DisabledPair, FocusedPair, IconPair, BusyPair };

// Foreground and background of each pair, on a 256-colour palette and on the basic eight.
struct PairColours {
    Pair pair;
    short foreground256, background256;
    short foreground8, background8;
};
// Indexes into the 256-colour palette's cube and grey ramp, which start at 16. In the cube, 160 is
// 16 + 36 * 4: red at level 4 of 5, without green or blue.
constexpr short Black256 = 16, White256 = 231, LightGrey256 = 252, FaceGrey256 = 255, TextGrey256 = 244, Blue256 = 25,
                Red256 = 160;
constexpr PairColours Pairs[] = {
    {BodyPair, Black256, LightGrey256, COLOR_BLACK, COLOR_WHITE},
    {ButtonPair, Black256, FaceGrey256, COLOR_BLACK, COLOR_CYAN},
    {DisabledPair, TextGrey256, FaceGrey256, COLOR_WHITE, COLOR_CYAN},
    {FocusedPair, White256, Blue256, COLOR_WHITE, COLOR_BLUE},
    {IconPair, Red256, LightGrey256, COLOR_RED, COLOR_WHITE},
    {BusyPair, White256, Red256, COLOR_WHITE, COLOR_RED},
};

// Curses takes the row before the column, the reverse of this signature. The length goes along in
// bytes, so text may be a view with no terminating null.
void Put(WINDOW* screen, int column, int row, std::string_view text, attr_t attributes) {
    wattrset(screen, attributes);
    mvwaddnstr(screen, row, column, text.data(), static_cast<int>(text.size()));
}

void Fill(WINDOW* screen, const CellRect& rect, attr_t attributes) {
    wattrset(screen, attributes);
    for (int row = rect.row; row < rect.row + rect.height; ++row)
        mvwhline(screen, row, rect.column, ' ', rect.width);
}

// The frame's cells cleared to attributes and boxed, through a window of the screen's own.
void PaintFrame(WINDOW* screen, const CellRect& frame, attr_t attributes) {
    // A derived window shares its cells with the screen, so drawing in it changes the screen
    // itself, and deleting it afterwards leaves the drawing in place.
    const std::unique_ptr<WINDOW, decltype(&delwin)> area(
        derwin(screen, frame.height, frame.width, frame.row, frame.column), delwin);
    // derwin fails when the frame reaches outside the screen; the box is then left out.
    if (!area) return;
    // Sets the blank that werase fills with, and whose attributes the border takes on too.
    wbkgdset(area.get(), attributes | ' ');
    werase(area.get());
    box(area.get(), 0, 0);
    // Marks the changed cells as touched in the screen as well; otherwise its next refresh could
    // miss what was drawn through the derived window.
    wsyncup(area.get());
}

void PutLabel(WINDOW* screen, const std::optional<CellRect>& rect, std::string_view label, attr_t attributes) {
    if (rect) Put(screen, rect->column, rect->row, ClipText(label, rect->width), attributes);
}

void PaintButton(WINDOW* screen, const CellRect& rect, const ControlView& button, bool focused, const Theme& theme) {
    // Disabled wins over focused, so a greyed button that still holds the focus isn't highlighted.
    const attr_t face = !button.enabled ? theme.disabledButton : focused ? theme.focusedButton : theme.button;
    Fill(screen, rect, face);
    // The label goes on the middle row, or the upper of two middle ones: offset 1 for height 3, 0
    // for height 2.
    Put(screen, rect.column, rect.row + (rect.height - 1) / 2, ButtonFace(button.text, rect.width, focused), face);
}

void PaintText(WINDOW* screen, const CellRect& rect, const ControlView& text, const Theme& theme) {
    // Wrapped lines beyond the rectangle's height are dropped: three lines in a height of 2 show
    // the first two.
    const std::vector<std::string> lines = WrapText(text.text, rect.width);
    for (int i = 0; i < rect.height && i < static_cast<int>(lines.size()); ++i)
        Put(screen, rect.column, rect.row + i, ClipText(lines[i], rect.width), theme.body);
}

void PaintWindow(WINDOW* screen, const WindowCells& cells, const WindowView& view, bool busy, const Theme& theme) {
    // The frame comes first because it erases the whole area; the caption and hints then overwrite
    // parts of the border.
    PaintFrame(screen, cells.frame, theme.body);
    Put(screen, cells.caption.column, cells.caption.row, ClipText(" " + view.caption + " ", cells.caption.width),
        theme.caption);
    if (busy) PutLabel(screen, cells.busy, BusyMark, theme.busy);
    PutLabel(screen, cells.minimize, view.minimized ? RestoreHint : MinimizeHint, theme.hint);
    PutLabel(screen, cells.close, CloseHint, theme.hint);
    // A minimised window ends here, with its caption, busy mark and hints but no icon or controls.
    if (view.minimized) return;
    if (cells.icon) Put(screen, cells.icon->column, cells.icon->row, ExclamationIcon, theme.icon);

    // Only the window that takes input shows where its focus is.
    const bool showFocus = view.enabled && view.FocusVisible();
    for (const ControlView& control : view.controls) {
        const CellRect* rect = cells.ControlRect(control.id);
        if (!rect || !control.visible) continue;
        if (control.kind == ControlKind::PushButton) {
            PaintButton(screen, *rect, control, showFocus && control.id == view.focusedControl, theme);
        } else {
            PaintText(screen, *rect, control, theme);
        }
    }
}

}  // namespace

Theme MakeTheme() {
    Theme theme;
    // Needs the curses screen to be open. Without colours, the attribute-only defaults in Theme
    // apply.
    if (!has_colors() || start_color() == ERR) return theme;
    // Gives pair 0 the terminal's own colours, so cells outside the windows keep its usual
    // background.
    use_default_colors();
    // COLORS has a value only once start_color has run.
    const bool palette256 = COLORS >= 256;
    for (const PairColours& colours : Pairs) {
        init_pair(colours.pair, palette256 ? colours.foreground256 : colours.foreground8,
                  palette256 ? colours.background256 : colours.background8);
    }
    theme.body = COLOR_PAIR(BodyPair);
    theme.caption = COLOR_PAIR(BodyPair) | A_BOLD;
    theme.hint = COLOR_PAIR(BodyPair);
    theme.busy = COLOR_PAIR(BusyPair) | A_BOLD;
    theme.button = COLOR_PAIR(ButtonPair);
    theme.focusedButton = COLOR_PAIR(FocusedPair) | A_BOLD;
    // Dim as well as grey, so a greyed button shows on terminals with few colours.
    theme.disabledButton = COLOR_PAIR(DisabledPair) | A_DIM;
    theme.icon = COLOR_PAIR(IconPair) | A_BOLD;
    // The notice keeps its default, bold without a pair, as it is drawn on the bare screen rather
    // than in a window.
    return theme;
}

std::string ButtonFace(const std::string& label, int width, bool focused) {
    // The brackets and their inner cells take four columns; anything narrower gets the bare label.
    if (width < 4) return std::string(ClipText(label, width));
    const int inner = width - 4;
    const std::string_view shown = ClipText(label, inner);
    // An odd spare cell goes to the right: "Yes" in width 10 has inner 6, so left is 1 and right
    // is 2. Both counts rely on the clipped label fitting inner, since a negative one would become
    // a huge string length.
    const int left = (inner - TextWidth(shown)) / 2;
    const int right = inner - TextWidth(shown) - left;
    // Both styles have equally wide ends, so the label doesn't shift when the focus moves.
    return std::string(focused ? "[>" : "[ ") + std::string(left, ' ') + std::string(shown) + std::string(right, ' ') +
           (focused ? "<]" : " ]");
}

void PaintWindows(WINDOW* screen, const ScreenLayout& layout, const std::vector<WindowView>& views, bool busy,
                  const Theme& theme) {
    wattrset(screen, A_NORMAL);
    // Unlike wclear, werase doesn't force a full repaint, so the caller's refresh sends only the
    // cells that differ.
    werase(screen);
    for (std::size_t i = 0; i < layout.windows.size() && i < views.size(); ++i)
        PaintWindow(screen, layout.windows[i], views[i], busy, theme);
}

void PaintTooSmall(WINDOW* screen, const ScreenLayout& layout, const Theme& theme) {
    wattrset(screen, A_NORMAL);
    werase(screen);
    const std::string notice = "Terminal too small: " + std::to_string(layout.columns) + "x" +
                               std::to_string(layout.rows) + " cells, needs " + std::to_string(layout.neededColumns) +
                               "x" + std::to_string(layout.neededRows) + ". Enlarge it to go on.";
    // The wrap width stays at least 1 even if the terminal reports no columns.
    const std::vector<std::string> lines = WrapText(notice, std::max(1, layout.columns));
    const int shown = std::min(static_cast<int>(lines.size()), layout.rows);
    // Centred vertically: 2 lines on 20 rows start at row 9. With more lines than rows, shown
    // equals the rows and the text starts at 0.
    const int top = (layout.rows - shown) / 2;
    for (int i = 0; i < shown; ++i) {
        const std::string_view line = ClipText(lines[i], layout.columns);
        Put(screen, std::max(0, (layout.columns - TextWidth(line)) / 2), top + i, line, theme.notice);
    }
}

}  // namespace platform::terminal
