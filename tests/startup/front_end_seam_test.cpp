// The front-end seam in one process: the program's side (a front end made
// from a module's entry) and the module's side (a front end of ours behind
// that entry, fed through the program's records), joined as dlopen would
// join them. Whatever either side is told must arrive unchanged, every
// field of a window included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/modules/front_end_export.h"
#include "platform/modules/loaded_front_end.h"
#include "platform/modules/module_entries.h"

namespace {

using namespace platform;

// A window with every field away from its default and each value its own.
WindowView EveryField(WindowId id) {
    // The result depends on id alone, so a test can call this again with the same id and compare
    // what crossed the seam with a fresh copy.
    WindowView view;
    view.id = id;
    view.kind = WindowKind::MessageBox;
    // One less than the window's own id, so an owner mixed up with the id shows: window 7 has
    // owner 6. It is set rather than left empty, as Fields prints "none" for an empty one.
    view.owner = id - 1;
    view.caption = "Caption " + std::to_string(id);
    view.placedByWindowManager = true;
    // Four different numbers, so that two of them exchanged on the way change the "rect" line.
    view.x = 11, view.y = 12, view.width = 130, view.height = 140;
    view.hasSystemMenu = view.hasMinimizeBox = view.hasMaximizeBox = view.resizable = view.minimized = true;
    view.enabled = false;
    view.icon = MessageIcon::Exclamation;
    // The four flags at the end are opposite in the two controls, so each flag crosses once as
    // true and once as false, and one stuck at either value shows in one of them. The second
    // control also carries an empty text.
    view.controls = {{101, ControlKind::PushButton, "&Trumpet", 1, 2, 30, 14, false, false, true, true},
                     {102, ControlKind::StaticText, "", 5, 6, 70, 8, true, true, false, false}};
    view.focusedControl = 102;
    view.defaultButton = 101;
    return view;
}

// Every field, one a line, so that a difference names the field.
std::string Fields(const WindowView& view) {
    // Only what is written here is compared: a field added to WindowView or ControlView needs a
    // value in EveryField and a place in this text, or the tests pass whatever becomes of it.
    // Enumerations are written as their numbers and flags as 0 or 1, so a frame with all four
    // flags set reads "frame 1111".
    std::string text =
        "id " + std::to_string(view.id) + "\nkind " + std::to_string(static_cast<int>(view.kind)) + "\nowner " +
        (view.owner ? std::to_string(*view.owner) : "none") + "\ncaption " + view.caption + "\nplaced " +
        std::to_string(view.placedByWindowManager) + "\nrect " + std::to_string(view.x) + " " + std::to_string(view.y) +
        " " + std::to_string(view.width) + " " + std::to_string(view.height) + "\nframe " +
        std::to_string(view.hasSystemMenu) + std::to_string(view.hasMinimizeBox) + std::to_string(view.hasMaximizeBox) +
        std::to_string(view.resizable) + "\nminimized " + std::to_string(view.minimized) + "\nenabled " +
        std::to_string(view.enabled) + "\nicon " + std::to_string(static_cast<int>(view.icon)) + "\nfocus " +
        std::to_string(view.focusedControl) + "\ndefault " + std::to_string(view.defaultButton) + "\n";
    // One line for each control, in the order held, so a control lost, added or moved changes the
    // text too.
    for (const ControlView& control : view.controls)
        text += "control " + std::to_string(control.id) + " " + std::to_string(static_cast<int>(control.kind)) + " '" +
                control.text + "' " + std::to_string(control.x) + " " + std::to_string(control.y) + " " +
                std::to_string(control.width) + " " + std::to_string(control.height) + " " +
                std::to_string(control.visible) + std::to_string(control.enabled) + std::to_string(control.tabStop) +
                std::to_string(control.groupStart) + "\n";
    return text;
}

// The dialog manager's side as the module reaches it: what it was told.
class RecordingDialogs final : public DialogInput {
public:
    void Click(WindowId window, int controlId) override { Note("click", window, controlId); }
    void QueuedClick(WindowId window, int controlId) override { Note("queued click", window, controlId); }
    void Key(WindowId window, DialogKey key) override { Note("key", window, static_cast<int>(key)); }
    // The command is narrowed to int to fit Note; SC_MINIMIZE fits, so it reads the same as
    // std::to_string(SC_MINIMIZE) in the expected list.
    void SystemCommand(WindowId window, WPARAM command) override {
        Note("system command", window, static_cast<int>(command));
    }
    void Painted(WindowId window) override { Note("painted", window, 0); }
    [[nodiscard]] std::vector<WindowView> Windows() const override { return {EveryField(5), EveryField(9)}; }
    // Answers for window 9 alone, so that a caller can get both a view and the empty answer:
    // asking for 8 gives nullopt.
    [[nodiscard]] std::optional<WindowView> Window(WindowId window) const override {
        if (window != 9) return std::nullopt;
        return EveryField(9);
    }

    std::vector<std::string> told;

private:
    // Writes what, window and value with spaces between, so Click(3, 101) becomes "click 3 101". A
    // call without a value of its own, such as Painted, passes 0.
    void Note(const char* what, WindowId window, int value) {
        told.push_back(std::string(what) + " " + std::to_string(window) + " " + std::to_string(value));
    }
};

// The module's front end: what the program told it, and the input it was handed.
struct Shown {
    std::vector<std::string> told;
    // Borrowed, not owned: the front end's constructor sets it, and it stays null until one has
    // been made.
    DialogInput* input = nullptr;
    bool destroyed = false;
};
// Global because the entries' lambdas capture nothing, so a test has no other way to reach the
// front end they make. It outlives each test and has to be cleared between them.
Shown shown;

class RecordingFrontEnd final : public FrontEnd {
public:
    explicit RecordingFrontEnd(DialogInput& input) { shown.input = &input; }
    ~RecordingFrontEnd() override { shown.destroyed = true; }
    // The view is turned into text during the call, so nothing refers to the caller's window once
    // the call returns.
    void WindowCreated(const WindowView& window) override { shown.told.push_back("created\n" + Fields(window)); }
    void ShowWindow(const WindowView& window) override { shown.told.push_back("show\n" + Fields(window)); }
    void WindowChanged(const WindowView& window) override { shown.told.push_back("changed\n" + Fields(window)); }
    void WindowDestroyed(WindowId window) override { shown.told.push_back("destroyed " + std::to_string(window)); }
    void CursorChanged(CursorShape shape, bool visible) override {
        shown.told.push_back("cursor " + std::to_string(static_cast<int>(shape)) + " " + std::to_string(visible));
    }
    // No timeout and a timeout of zero are written differently, "wait for ever" and "wait 0",
    // because one blocks until input comes and the other not at all.
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override {
        shown.told.push_back("wait " + (timeout ? std::to_string(timeout->count()) : std::string("for ever")));
    }
    void RingBell() override { shown.told.push_back("bell"); }
};

// The outer function has the shape the program calls through the entry, with plain records; the
// inner one has the shape a module writes, with a DialogInput and a FrontEndOpening.
// OpenExportedFrontEnd joins the two. Both record pointers are dereferenced, so neither may be
// null.
const FrontEndModuleEntry Opens{
    FrontEndModuleVersion, [](int argc, char** argv, const DialogInputRecord* dialogs, FrontEndOpeningRecord* opening) {
        OpenExportedFrontEnd(
            [](int, char**, DialogInput& input) {
                return FrontEndOpening{std::make_unique<RecordingFrontEnd>(input), {}, false};
            },
            argc, argv, *dialogs, *opening);
    }};

// The same joining, but with no front end, a reason and the fatal flag set, the opposite of Opens
// in each part of the answer.
const FrontEndModuleEntry OpensNone{
    FrontEndModuleVersion, [](int argc, char** argv, const DialogInputRecord* dialogs, FrontEndOpeningRecord* opening) {
        OpenExportedFrontEnd(
            [](int, char**, DialogInput&) {
                return FrontEndOpening{nullptr, "the screen is made of glass", true};
            },
            argc, argv, *dialogs, *opening);
    }};

class FrontEndSeam : public ::testing::Test {
protected:
    // Runs before each test, as GoogleTest makes a new fixture for each one, and drops the calls,
    // the input pointer and the destroyed flag left by the test before.
    FrontEndSeam() { shown = {}; }
    // A writable array, since argv holds char* and not const char*: eight letters and the
    // terminating zero make nine.
    char name[9] = "timbrola";
    char* argv[2] = {name, nullptr};
    // A member of the fixture, so it outlives the opening each test holds as a local and the front
    // end that refers to it.
    RecordingDialogs dialogs;
};

TEST_F(FrontEndSeam, WhatTheProgramTellsTheFrontEndArrivesUnchanged) {
    FrontEndOpening opening = OpenFrontEndEntry(Opens, 1, argv, dialogs);
    ASSERT_NE(opening.frontEnd, nullptr) << opening.whyNot;
    FrontEnd& frontEnd = *opening.frontEnd;
    const WindowView window = EveryField(7);
    frontEnd.WindowCreated(window);
    frontEnd.ShowWindow(window);
    frontEnd.WindowChanged(window);
    frontEnd.CursorChanged(CursorShape::Wait, false);
    frontEnd.CursorChanged(CursorShape::None, true);
    // No timeout, zero and a positive one: an absent timeout must not arrive as zero, nor zero as
    // absent.
    frontEnd.WaitForInput(std::nullopt);
    frontEnd.WaitForInput(std::chrono::milliseconds(0));
    frontEnd.WaitForInput(std::chrono::milliseconds(250));
    frontEnd.RingBell();
    frontEnd.WindowDestroyed(7);
    // Compared as a whole list, so a call that is lost, repeated or out of order fails as well as
    // one with a changed value.
    const std::vector<std::string> expected = {"created\n" + Fields(window),
                                               "show\n" + Fields(window),
                                               "changed\n" + Fields(window),
                                               "cursor 2 0",
                                               "cursor 0 1",
                                               "wait for ever",
                                               "wait 0",
                                               "wait 250",
                                               "bell",
                                               "destroyed 7"};
    EXPECT_EQ(shown.told, expected);
    // Has to come after the last use of frontEnd, which refers to the object destroyed here.
    opening.frontEnd.reset();
    EXPECT_TRUE(shown.destroyed) << "the module's front end goes with the program's";
}

TEST_F(FrontEndSeam, WhatTheFrontEndFeedsBackReachesTheDialogManagerUnchanged) {
    // Kept to the end of the test though nothing is asked of it: it owns the front end, and the
    // input used below belongs to that connection.
    const FrontEndOpening opening = OpenFrontEndEntry(Opens, 1, argv, dialogs);
    ASSERT_NE(shown.input, nullptr);
    DialogInput& input = *shown.input;
    // The first two calls differ in window and control as well as in kind, so one delivered as the
    // other cannot pass for it.
    input.Click(3, 101);
    input.QueuedClick(4, 102);
    input.Key(3, DialogKey::ShiftTab);
    input.Key(3, DialogKey::Down);
    input.SystemCommand(3, SC_MINIMIZE);
    input.Painted(3);
    const std::vector<std::string> expected = {
        "click 3 101", "queued click 4 102", "key 3 1", "key 3 9", "system command 3 " + std::to_string(SC_MINIMIZE),
        "painted 3 0"};
    EXPECT_EQ(dialogs.told, expected);

    // The other direction of the same path: here whole views come back as answers, controls and
    // texts included, and in the order RecordingDialogs lists them.
    const std::vector<WindowView> windows = input.Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(Fields(windows[0]), Fields(EveryField(5)));
    EXPECT_EQ(Fields(windows[1]), Fields(EveryField(9)));
    const std::optional<WindowView> open = input.Window(9);
    ASSERT_TRUE(open);
    EXPECT_EQ(Fields(*open), Fields(EveryField(9)));
    EXPECT_FALSE(input.Window(8)) << "a window that is not open";
}

TEST_F(FrontEndSeam, AFrontEndThatCannotOpenSaysWhyAndWhetherThatIsFatal) {
    const FrontEndOpening opening = OpenFrontEndEntry(OpensNone, 1, argv, dialogs);
    EXPECT_EQ(opening.frontEnd, nullptr);
    // The text is read after the entry has returned, so the reason must have outlived the module's
    // own FrontEndOpening.
    EXPECT_EQ(opening.whyNot, "the screen is made of glass");
    EXPECT_TRUE(opening.fatal);
}

}  // namespace
