// The cell layout: the application's dialog template in cells, message
// boxes sized from their text, the too-small decision, what a mouse cell
// hits, and text wrapping and clipping by characters.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/terminal/cell_layout.h"
#include "platform/terminal/screen_painter.h"

namespace {

using platform::ControlKind;
using platform::ControlView;
using platform::MessageIcon;
using platform::WindowKind;
using platform::WindowView;
using platform::terminal::CellRect;
using platform::terminal::Hit;
using platform::terminal::HitTest;
using platform::terminal::LayOut;

// Builds one control by hand. Position and size are in the dialog template's units, not cells, so
// LayOut has to convert them; fields not assigned here keep ControlView's own defaults.
ControlView Control(int id, ControlKind kind, std::string text, int x, int y, int width, int height) {
    ControlView control;
    control.id = id;
    control.kind = kind;
    control.text = std::move(text);
    control.x = x;
    control.y = y;
    control.width = width;
    control.height = height;
    return control;
}

// The main dialog as the dialog manager describes it.
WindowView MainDialog() {
    // No x or y is set: with placedByWindowManager on, the tests expect the layout to choose the
    // place, centred on the screen.
    WindowView view;
    view.id = 1;
    view.caption = "Timbrola";
    view.placedByWindowManager = true;
    view.width = 176;
    view.height = 48;
    view.hasSystemMenu = true;
    view.hasMinimizeBox = true;
    // The ids 10 to 13 are what ControlRect and HitTest are asked about later, so changing one
    // means changing the expectations too.
    view.controls = {Control(10, ControlKind::PushButton, "Trumpet", 8, 8, 48, 16),
                     Control(11, ControlKind::PushButton, "Oboe", 64, 8, 48, 16),
                     Control(12, ControlKind::PushButton, "Clarinet", 120, 8, 48, 16),
                     Control(13, ControlKind::StaticText, "Preparing Data...", 8, 32, 100, 8)};
    return view;
}

// Builds a message box whose controls have no place or size, so the layout must derive every
// rectangle from the text and the label. Window id 7 is what a hit on the box reports, and the
// default owner 1 is MainDialog's id, which the box is centred over.
WindowView Warning(std::string text, int owner = 1) {
    WindowView view;
    view.id = 7;
    view.kind = WindowKind::MessageBox;
    view.owner = owner;
    view.caption = "Timbrola";
    view.hasSystemMenu = true;
    view.icon = MessageIcon::Exclamation;
    view.controls = {Control(0xFFFF, ControlKind::StaticText, std::move(text), 0, 0, 0, 0),
                     Control(1, ControlKind::PushButton, "OK", 0, 0, 0, 0)};
    return view;
}

// Strict on all four sides, so the one-cell border counts as outside. In a frame at column 17 and
// 46 wide, the border takes columns 17 and 62, and inner may cover 18 to 61 at the most.
bool Inside(const CellRect& inner, const CellRect& outer) {
    return inner.column > outer.column && inner.row > outer.row &&
           inner.column + inner.width < outer.column + outer.width &&
           inner.row + inner.height < outer.row + outer.height;
}

TEST(CellLayout, TheDialogTemplateMapsToQuarterColumnsAndEighthRowsCentredInItsFrame) {
    const auto layout = LayOut({MainDialog()}, 80, 24);
    ASSERT_TRUE(layout.fits);
    const auto& dialog = layout.windows.at(0);
    // Four units make a column and eight a row: 176 / 4 = 44 and 48 / 8 = 6, and the border adds 2
    // each way. Centred in 80 x 24 that leaves (80 - 46) / 2 = 17 columns and (24 - 8) / 2 = 8
    // rows before it.
    EXPECT_EQ(dialog.frame, (CellRect{17, 8, 46, 8})) << "176 x 48 units are 44 x 6 cells, plus the frame";
    // Each place is written as frame origin, plus 1 for the border, plus the offset in cells. Oboe
    // at x 64, y 8 is 17 + 1 + 16 = 34 and 8 + 1 + 1 = 10.
    const struct {
        int id;
        CellRect cells;
    } expected[] = {
        {10, {17 + 1 + 2, 8 + 1 + 1, 12, 2}},
        {11, {17 + 1 + 16, 8 + 1 + 1, 12, 2}},
        {12, {17 + 1 + 30, 8 + 1 + 1, 12, 2}},
        {13, {17 + 1 + 2, 8 + 1 + 4, 25, 1}},
    };
    for (const auto& control : expected) {
        ASSERT_NE(dialog.ControlRect(control.id), nullptr) << control.id;
        EXPECT_EQ(*dialog.ControlRect(control.id), control.cells) << control.id;
    }
    EXPECT_EQ(dialog.caption.row, dialog.frame.row);
    // The three are optional, so their presence is asserted before the lines below dereference
    // them.
    ASSERT_TRUE(dialog.close && dialog.minimize && dialog.busy);
    EXPECT_EQ(dialog.close->row, dialog.frame.row + dialog.frame.height - 1) << "hints sit in the bottom border";
    // Column plus width is the first cell past the hint, so a strict "less than" demands at least
    // one free cell between the two; the busy mark below may touch the caption.
    EXPECT_LT(dialog.minimize->column + dialog.minimize->width, dialog.close->column);
    EXPECT_GE(dialog.busy->column, dialog.caption.column + dialog.caption.width)
        << "the busy mark leaves the caption whole";
}

TEST(CellLayout, TheSmallestTerminalIsTheFramedDialogAndAnythingLessDoesNotFit) {
    EXPECT_TRUE(LayOut({MainDialog()}, 46, 8).fits);
    // The first two sizes are one column and one row short, to catch a limit that is off by one;
    // the size asked for must stay 46 x 8 however small the terminal is.
    for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{{45, 8}, {46, 7}, {20, 4}, {0, 0}}) {
        const auto layout = LayOut({MainDialog()}, columns, rows);
        EXPECT_FALSE(layout.fits) << columns << "x" << rows;
        EXPECT_EQ(layout.neededColumns, 46);
        EXPECT_EQ(layout.neededRows, 8);
        // With the frame at 0, 0 this cell would be on Oboe, which would cover columns 17 to 28
        // and rows 2 to 3, so a hit here would mean the layout still offers controls it can't
        // show.
        EXPECT_EQ(HitTest(layout, 20, 2), std::nullopt) << "nothing drawn, nothing to hit";
    }
}

TEST(CellLayout, AMessageBoxHoldsItsWrappedTextIconAndButtonCentredOverItsOwner) {
    const auto shortBox = LayOut({MainDialog(), Warning("Could not create Clarinet.Wav.")}, 80, 24);
    ASSERT_TRUE(shortBox.fits);
    const auto& dialog = shortBox.windows[0];
    // Windows come back in the order they were passed in, owner first and box on top.
    const auto& box = shortBox.windows[1];
    const CellRect& text = *box.ControlRect(0xFFFF);
    const CellRect& ok = *box.ControlRect(1);
    EXPECT_EQ(text.width, 30);
    EXPECT_EQ(text.height, 1);
    ASSERT_TRUE(box.icon);
    EXPECT_LT(box.icon->column + box.icon->width, text.column);
    EXPECT_TRUE(Inside(text, box.frame) && Inside(ok, box.frame) && Inside(*box.icon, box.frame));
    EXPECT_GT(ok.row, text.row);
    // Column times two plus width is twice the centre, which avoids half cells: the dialog gives
    // 17 * 2 + 46 = 80. A difference of 1 is half a cell, unavoidable when one width is odd and
    // the other even.
    EXPECT_LE(std::abs((box.frame.column * 2 + box.frame.width) - (dialog.frame.column * 2 + dialog.frame.width)), 1);
    EXPECT_LE(std::abs((box.frame.row * 2 + box.frame.height) - (dialog.frame.row * 2 + dialog.frame.height)), 1);

    // Two of these words with a space need 81 cells, more than the limit of 60, so each gets its
    // own line. Without the limit all 122 characters would fit on one line of the 200-column
    // screen.
    const std::string longText(40, 'x');
    const auto wide = LayOut({MainDialog(), Warning(longText + " " + longText + " " + longText)}, 200, 50);
    const auto narrow = LayOut({MainDialog(), Warning(longText + " " + longText + " " + longText)}, 50, 20);
    EXPECT_EQ(wide.windows[1].ControlRect(0xFFFF)->height, 3) << "wrapped at 60 cells at the most";
    EXPECT_TRUE(narrow.fits);
    EXPECT_LE(narrow.windows[1].frame.width, 50) << "a narrow screen wraps sooner";
    EXPECT_EQ(narrow.windows[1].ControlRect(0xFFFF)->height, 3);
}

TEST(CellLayout, TheMouseHitsTheTopWindowsButtonsAndFrameHintsOnly) {
    const WindowView dialog = MainDialog();
    const auto alone = LayOut({dialog}, 80, 24);
    const auto& cells = alone.windows[0];
    const CellRect oboe = *cells.ControlRect(11);
    // The left column and the second of the button's two rows both count as the button.
    EXPECT_EQ(HitTest(alone, oboe.column, oboe.row + 1), (Hit{1, Hit::Kind::Control, 11}));
    // Column plus width is the first cell to the right of Oboe; Clarinet starts two cells further
    // on.
    EXPECT_EQ(HitTest(alone, oboe.column + oboe.width, oboe.row), std::nullopt) << "the gap between buttons";
    EXPECT_EQ(HitTest(alone, cells.close->column + 3, cells.close->row), (Hit{1, Hit::Kind::Close, 0}));
    EXPECT_EQ(HitTest(alone, cells.minimize->column, cells.minimize->row), (Hit{1, Hit::Kind::Minimize, 0}));
    EXPECT_EQ(HitTest(alone, 0, 0), std::nullopt);

    const auto withBox = LayOut({dialog, Warning("Could not create Trumpet.Wav.")}, 80, 24);
    const CellRect ok = *withBox.windows[1].ControlRect(1);
    EXPECT_EQ(HitTest(withBox, ok.column, ok.row), (Hit{7, Hit::Kind::Control, 1}));
    // The dialog's rectangles are still in the layout under the box, so it is HitTest that must
    // refuse the click.
    const CellRect trumpet = *withBox.windows[0].ControlRect(10);
    EXPECT_EQ(HitTest(withBox, trumpet.column, trumpet.row), std::nullopt) << "under the box, the box takes the click";
}

TEST(CellLayout, UnderABoxTheDialogShowsNeitherBusyMarkNorHintsAndTheBoxIsNeverBusy) {
    WindowView owner = MainDialog();
    owner.enabled = false;  // as the dialog manager has it while its box is up
    const auto layout = LayOut({owner, Warning("Could not create Oboe.Wav.")}, 80, 24);
    const auto& dialog = layout.windows[0];
    const auto& box = layout.windows[1];
    EXPECT_FALSE(dialog.busy || dialog.minimize || dialog.close) << "F9 and the close keys go to the box";
    // The caption takes its text plus two cells, here 8 + 2 = 10, even without the marks beside
    // it.
    EXPECT_EQ(dialog.caption.width, static_cast<int>(owner.caption.size()) + 2);
    EXPECT_FALSE(box.busy) << "a box waits for its answer";
    ASSERT_TRUE(box.close);
    EXPECT_EQ(HitTest(layout, box.close->column, box.close->row), (Hit{7, Hit::Kind::Close, 0}));
}

TEST(CellLayout, AMinimisedDialogIsAnIconInTheBottomLeftCornerThatRestoresOnAClick) {
    WindowView dialog = MainDialog();
    dialog.minimized = true;
    const auto layout = LayOut({dialog}, 80, 24);
    const auto& icon = layout.windows[0];
    EXPECT_EQ(icon.frame.column, 0);
    // Row plus height is the first row past the icon, so 24 means its last row is the screen's
    // last.
    EXPECT_EQ(icon.frame.row + icon.frame.height, 24);
    EXPECT_TRUE(icon.controls.empty());
    EXPECT_FALSE(icon.busy);
    ASSERT_TRUE(icon.minimize);
    // Restoring has no hit kind of its own: on an icon, the hint and the caption both report
    // Minimize.
    EXPECT_EQ(HitTest(layout, icon.minimize->column, icon.minimize->row), (Hit{1, Hit::Kind::Minimize, 0}));
    EXPECT_EQ(HitTest(layout, icon.caption.column, icon.caption.row), (Hit{1, Hit::Kind::Minimize, 0}));
    EXPECT_EQ(HitTest(layout, icon.close->column, icon.close->row), (Hit{1, Hit::Kind::Close, 0}));
    EXPECT_GE(icon.caption.width, static_cast<int>(dialog.caption.size()) + 2);
}

TEST(TextCells, WrapsBetweenWordsAndInsideWordsLongerThanALine) {
    using platform::terminal::WrapText;
    // Empty or blank text still gives one empty line, never none. A full line followed by a
    // newline adds no empty one, a word too long for a line starts on a fresh line, and a width of
    // 0 still takes one character a line.
    const struct {
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {""}},
        {" ", 10, {""}},
        {"Could not create Oboe.Wav.", 40, {"Could not create Oboe.Wav."}},
        {"Could not create Oboe.Wav.", 12, {"Could not", "create", "Oboe.Wav."}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"abcdefgh", 4, {"abcd", "efgh"}},
        {"abcdefgh\nab", 4, {"abcd", "efgh", "ab"}},
        {"ab abcdefghij", 4, {"ab", "abcd", "efgh", "ij"}},
        {"one\ntwo  three", 20, {"one", "two three"}},
        {"a b", 0, {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapText(c.text, c.width), c.lines) << '"' << c.text << "\" at " << c.width;
}

// Cells as a UTF-8 terminal shows them: wide characters take two, combining ones none.
TEST(TextCells, CountsAndCutsCellsOfUtf8Text) {
    using platform::terminal::ClipText;
    using platform::terminal::TextWidth;
    using platform::terminal::WrapText;
    // The locale belongs to the whole process, so it is put back to "C" at the end for the tests
    // that follow.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const std::string grosse = "Gr\u00f6\u00dfe", kanji = "\u6f22\u5b57", accented = "Oboe\u0301";
    const struct {
        std::string text;
        int width;
        int cells;            // of the whole text
        std::string clipped;  // to width cells
    } cases[] = {
        {grosse, 3, 5, "Gr\u00f6"},
        {"Oboe", 10, 4, "Oboe"},
        {"Oboe", 0, 4, ""},
        {kanji, 3, 4, "\u6f22"},     // the second one doesn't fit in the one cell left
        {kanji, 1, 4, ""},           // nor the first in one cell
        {accented, 4, 4, accented},  // the accent stays on its letter
        {"\xff"
         "ab",
         2, 3,
         "\xff"
         "a"},  // a stray byte shows as one cell
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextWidth(c.text), c.cells) << c.text;
        EXPECT_EQ(ClipText(c.text, c.width), c.clipped) << c.text << " at " << c.width;
    }
    // Two characters take 4 of the 5 cells and a third would need 6, so each line holds two.
    EXPECT_EQ(WrapText(kanji + kanji, 5), (std::vector<std::string>{kanji, kanji}));
    EXPECT_EQ(WrapText(kanji, 1), (std::vector<std::string>{"\u6f22", "\u5b57"})) << "too wide for a line: one each";
    std::setlocale(LC_CTYPE, "C");
}

TEST(ButtonFace, CentresTheLabelBetweenBracketsAndMarksTheFocus) {
    using platform::terminal::ButtonFace;
    // The brackets leave 10 of the 12 cells, and the 4 of the label leave 3 on each side. The
    // focus marks replace the outermost blanks, so the face keeps its width.
    EXPECT_EQ(ButtonFace("Oboe", 12, false), "[   Oboe   ]");
    EXPECT_EQ(ButtonFace("Oboe", 12, true), "[>  Oboe  <]");
    EXPECT_EQ(ButtonFace("Clarinet", 12, true), "[>Clarinet<]");
    // The cells for the focus marks stay reserved without focus: 10 - 4 = 6 letters remain. At
    // width 3 the brackets go and the label stands alone.
    EXPECT_EQ(ButtonFace("Clarinet", 10, false), "[ Clarin ]");
    EXPECT_EQ(ButtonFace("OK", 3, false), "OK");
}

}  // namespace
