// The Qt front end on the real dialog manager, offscreen, with real Qt
// input: the "Timbrola" template with dialog procedures of the tests' own.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <chrono>
#include <functional>

#include "platform/dialog/dialog_manager.h"
#include "tests/qt/dialog_run.h"
#include "tests/qt/widgets_at_hand.h"

namespace {

using Step = ScriptedFrontEnd::Step;

const QString Caption = QStringLiteral("Timbrola");

// Finds the window anew each time, so a check after the dialog has ended sees null and not a stale
// pointer.
QWidget* Dialog() {
    return VisibleDialog(Caption);
}
QPushButton* Button(const char* name) {
    return ButtonNamed(Dialog(), QString::fromLatin1(name));
}

// Ready once the dialog's first frame is on the screen.
Step OnceShown(std::function<void()> act) {
    // The order of the tests matters: windowHandle is asked only once there is a dialog. Exposure
    // alone is not enough; there must also be a picture of the window to read back.
    return Step{"the dialog, exposed",
                [] { return Dialog() && Dialog()->windowHandle()->isExposed() && !OnScreen(Dialog()).isNull(); },
                std::move(act)};
}

// Ends a run as the user would. With a procedure that handles SC_CLOSE, DialogBox then returns 0.
Step CloseBox() {
    return AtNextWait("close box", [] { Dialog()->close(); });
}

// The buttons start out disabled, so a test enables just those it wants to react: 10 is Trumpet,
// 11 Oboe and 12 Clarinet.
void EnableButtons(HWND dialog, std::initializer_list<int> ids) {
    for (int id : ids)
        EnableWindow(GetDlgItem(dialog, id), TRUE);
}

// The dialog manager's own idea of the window, to be compared with what Qt shows. It is a copy of
// the present state, so ask again after a change, and only while the dialog is up.
platform::WindowView DialogView() {
    return *platform::DialogManager::Current().TopWindow(platform::WindowKind::Dialog);
}

// ------------------------------------------------------------------ geometry

class DialogGeometry : public testing::TestWithParam<int> {
protected:
    // The font must be set before the dialog is created, since its layout is measured in units of
    // that font. The old one is put back afterwards, so that later tests are not measured with it.
    void SetUp() override {
        saved_ = QApplication::font();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(GetParam());
        QApplication::setFont(font);
    }
    void TearDown() override { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

TEST_P(DialogGeometry, IsTheTemplateInDialogUnitsOfItsFont) {
    ProcedureLog log;
    const int result =
        RunTestDialog(log, {OnceShown([] {
                                QWidget* dialog = Dialog();
                                // A horizontal dialog unit is a quarter of the average character
                                // width and a vertical one an eighth of the line height, so the
                                // expected sizes are computed from the font the dialog really has.
                                const QFontMetrics metrics(dialog->font());
                                const int character = metrics.averageCharWidth();
                                const int line = metrics.height();
                                // 176 x 48 units: 44 average characters by 6 lines.
                                EXPECT_EQ(dialog->size(), QSize(44 * character, 6 * line));
                                // Equal limits mean that the user cannot resize the window.
                                EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
                                struct Expected {
                                    QWidget* widget;
                                    QRect rect;
                                };
                                // Whole characters and lines again: Trumpet at 2 characters by 1
                                // line is at 8 x 8 units, and its 12 by 2 are 48 x 16 units. The
                                // buttons start 14 characters apart, 12 for the button and 2 for
                                // the gap.
                                const Expected controls[] = {
                                    {Button("Trumpet"), {2 * character, line, 12 * character, 2 * line}},
                                    {Button("Oboe"), {16 * character, line, 12 * character, 2 * line}},
                                    {Button("Clarinet"), {30 * character, line, 12 * character, 2 * line}},
                                    {StatusText(dialog), {2 * character, 4 * line, 25 * character, line}},
                                };
                                for (const Expected& control : controls) {
                                    // A failed ASSERT leaves only this step's function, so the
                                    // close box step still follows and the run ends.
                                    ASSERT_NE(control.widget, nullptr);
                                    EXPECT_EQ(control.widget->geometry(), control.rect);
                                }
                            }),
                            CloseBox()});
    EXPECT_EQ(result, 0);
}

// Several sizes, so that a layout in fixed pixels that happens to fit one font fails with the
// others.
INSTANTIATE_TEST_SUITE_P(PointSizes, DialogGeometry, testing::Values(7, 9, 12, 18));

TEST(DialogFrame, HasCaptionAndMinimiseBoxButNoMaximiseOrResize) {
    ProcedureLog log;
    RunTestDialog(log, {OnceShown([] {
                            QWidget* dialog = Dialog();
                            const Qt::WindowFlags flags = dialog->windowFlags();
                            EXPECT_EQ(dialog->windowTitle(), Caption);
                            EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
                            EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
                            EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
                            EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
                            // Not a dialog-typed window: some desktops drop the minimise box of those.
                            EXPECT_EQ(dialog->windowType(), Qt::Window);
                        }),
                        CloseBox()});
}

// ------------------------------------------------------------------ mouse

TEST(DialogMouse, ClicksReachTheirControlIdsAndDisabledButtonsIgnoreThem) {
    ProcedureLog log;
    // Oboe, 11, is left disabled on purpose, to be clicked in vain between the other two.
    log.onInit = [](HWND dialog) { EnableButtons(dialog, {10, 12}); };
    const int result = RunTestDialog(log, {OnceShown([] {
                                               ClickOn(Button("Trumpet"));
                                               ClickOn(Button("Oboe"));  // disabled
                                               ClickOn(StatusText(Dialog()));
                                               ClickOn(Button("Clarinet"));
                                           }),
                                           Step{"both clicks dispatched", [&] { return log.commands.size() >= 2; },
                                                [&] {
                                                    // The whole list is compared, so a command 11 from
                                                    // the disabled button or a wrong order fails as
                                                    // well. The step before only made the clicks; their
                                                    // commands are dispatched later, hence the wait for
                                                    // two of them.
                                                    EXPECT_EQ(log.commands, (std::vector<WPARAM>{10, 12}));
                                                    // The click moved the focus, in the dialog manager and on the
                                                    // screen.
                                                    EXPECT_EQ(DialogView().focusedControl, 12);
                                                    // The manager and Qt each keep a focus of their own;
                                                    // a click has to move both.
                                                    EXPECT_EQ(QApplication::focusWidget(), Button("Clarinet"));
                                                    EXPECT_FALSE(Button("Oboe")->isEnabled());
                                                }},
                                           CloseBox()});
    EXPECT_EQ(result, 0);
}

// ------------------------------------------------------------------ keyboard

TEST(DialogKeyboard, TabMovesFocusAndSpaceOrEnterPressTheFocusedButton) {
    ProcedureLog log;
    log.onInit = [](HWND dialog) {
        // Enabled first, then focused: a disabled control shows no focus on the screen.
        EnableButtons(dialog, {10, 11, 12});
        SetFocus(GetDlgItem(dialog, 10));
    };
    // The rows build on each other. Each starts from the focus the row before left, and commands
    // holds everything received since the dialog opened, not just what this key added.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* focused;  // afterwards
        std::vector<WPARAM> commands;
    };
    // The start is Trumpet. Three Tabs go round to it again and Shift+Tab goes back to Clarinet,
    // where Space adds 12. Another Shift+Tab leads to Oboe, where Return and the keypad's Enter
    // add an 11 each, which makes {12, 11, 11}. The arrows after that must leave the list as it
    // is.
    const Case cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, "Oboe", {}},
        {Qt::Key_Tab, Qt::NoModifier, "Clarinet", {}},
        {Qt::Key_Tab, Qt::NoModifier, "Trumpet", {}},  // wraps round
        {Qt::Key_Backtab, Qt::ShiftModifier, "Clarinet", {}},
        {Qt::Key_Space, Qt::NoModifier, "Clarinet", {12}},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Oboe", {12}},
        {Qt::Key_Return, Qt::NoModifier, "Oboe", {12, 11}},
        {Qt::Key_Enter, Qt::KeypadModifier, "Oboe", {12, 11, 11}},
        // Arrows move within the three buttons' group, by the dialog manager.
        {Qt::Key_Left, Qt::NoModifier, "Trumpet", {12, 11, 11}},
        {Qt::Key_Left, Qt::NoModifier, "Clarinet", {12, 11, 11}},  // wraps round within the group
        {Qt::Key_Down, Qt::NoModifier, "Trumpet", {12, 11, 11}},
        {Qt::Key_Right, Qt::KeypadModifier, "Oboe", {12, 11, 11}},
        {Qt::Key_Up, Qt::NoModifier, "Trumpet", {12, 11, 11}},
        {Qt::Key_Right, Qt::ControlModifier, "Trumpet", {12, 11, 11}},  // with Ctrl: nothing, not even Qt's own move
    };
    // The first step does nothing but wait until the window is on the screen and can take keys.
    std::vector<Step> steps{OnceShown([] {})};
    for (const Case& c : cases) {
        // Typing and checking are separate steps, because the key has to pass through the message
        // loop before its effect can be seen. The functions hold references to the rows, so the
        // array must live until the run is over.
        steps.push_back(AtNextWait("type", [&c] { TypeInto(Dialog(), c.key, c.modifiers); }));
        steps.push_back(AtNextWait("after the key", [&c, &log] {
            EXPECT_EQ(QApplication::focusWidget(), Button(c.focused)) << "key " << c.key;
            EXPECT_EQ(log.commands, c.commands) << "key " << c.key;
        }));
    }
    steps.push_back(CloseBox());
    EXPECT_EQ(RunTestDialog(log, std::move(steps)), 0);
}

TEST(DialogKeyboard, ArrowsSkipTheDisabledButtonOfTheGroup) {
    ProcedureLog log;
    log.onInit = [](HWND dialog) {
        // Oboe, the middle button, stays disabled.
        EnableButtons(dialog, {10, 12});
        SetFocus(GetDlgItem(dialog, 10));
    };
    struct Move {
        Qt::Key key;
        const char* focused;  // afterwards
        int focusedId;
    };
    // Right from Trumpet passes over Oboe to Clarinet, and Right again wraps to Trumpet. Left
    // wraps back to Clarinet, and Up, which moves as Left does, passes over Oboe once more.
    const Move moves[] = {{Qt::Key_Right, "Clarinet", 12},
                          {Qt::Key_Right, "Trumpet", 10},
                          {Qt::Key_Left, "Clarinet", 12},
                          {Qt::Key_Up, "Trumpet", 10}};
    std::vector<Step> steps{OnceShown([] {})};
    for (const Move& move : moves) {
        steps.push_back(AtNextWait("type", [&move] { TypeInto(Dialog(), move.key); }));
        steps.push_back(AtNextWait("after the arrow", [&move] {
            EXPECT_EQ(QApplication::focusWidget(), Button(move.focused)) << "key " << move.key;
            // Checked beside Qt's focus: if the two differed, Space would press another button
            // than the one that shows the cue.
            EXPECT_EQ(DialogView().focusedControl, move.focusedId) << "key " << move.key;
        }));
    }
    steps.push_back(CloseBox());
    EXPECT_EQ(RunTestDialog(log, std::move(steps)), 0);
    // An arrow only moves the focus; it must not press the button it arrives at.
    EXPECT_TRUE(log.commands.empty());
}

TEST(DialogMouse, AClickMadeOnAGreyedButtonWhileTheLoopIsBlockedPressesNothingOnceItIsEnabled) {
    ProcedureLog log;
    // The first timer message stands in for the preparation pass, during which no input is
    // handled.
    log.onInit = [](HWND dialog) { SetTimer(dialog, 1, 1, nullptr); };
    log.onTimer = [](HWND dialog) {
        // A timer repeats until it is killed, and this one is meant to fire once.
        KillTimer(dialog, 1);
        // While the loop is blocked the user clicks two greyed buttons, then
        // types Space; then the buttons are enabled and Trumpet focused, as
        // the preparation pass ends.
        ClickLater(Button("Oboe"));
        // The order is the point of the test: the input is queued while the buttons are still
        // greyed, but handled only after this function has returned, when they are enabled.
        ClickLater(Button("Clarinet"));
        TypeLater(Dialog(), Qt::Key_Space);
        EnableButtons(dialog, {10, 11, 12});
        SetFocus(GetDlgItem(dialog, 10));
    };
    const int result = RunTestDialog(log, {Step{"the key typed ahead handled", [&] { return !log.commands.empty(); },
                                                [&] {
                                                    // Space pressed the button the focus is on now; the clicks did
                                                    // nothing.
                                                    EXPECT_EQ(log.commands, std::vector<WPARAM>{10});
                                                    EXPECT_EQ(QApplication::focusWidget(), Button("Trumpet"));
                                                    // The same button now takes a click, so the early
                                                    // one was dropped without leaving Oboe deaf to later
                                                    // ones.
                                                    ClickOn(Button("Oboe"));
                                                }},
                                           AtNextWait("a click made now",
                                                      [&] {
                                                          EXPECT_EQ(log.commands, (std::vector<WPARAM>{10, 11}));
                                                      }),
                                           CloseBox()});
    EXPECT_EQ(result, 0);
}

TEST(DialogKeyboard, EscapeAndEnterWithoutFocusedButtonOnlySendCancelAndOk) {
    // All buttons disabled and the focus on disabled Trumpet: the state
    // after Trumpet's file could not be made.
    ProcedureLog log;
    // No button is enabled here, so the focus is put on a control that cannot take keys.
    log.onInit = [](HWND dialog) { SetFocus(GetDlgItem(dialog, 10)); };
    const int result =
        RunTestDialog(log, {OnceShown([] {
                                // A disabled control shows no focus: the window itself holds it.
                                EXPECT_EQ(QApplication::focusWidget(), Dialog());
                                // Four keys are typed and two commands expected: Escape gives
                                // IDCANCEL and Return IDOK, while Space and Tab find no enabled
                                // button and give nothing.
                                TypeInto(Dialog(), Qt::Key_Escape);
                                TypeInto(Dialog(), Qt::Key_Return);
                                TypeInto(Dialog(), Qt::Key_Space);
                                TypeInto(Dialog(), Qt::Key_Tab);
                            }),
                            AtNextWait("after the keys",
                                       [&] {
                                           // IDCANCEL and IDOK, which a dialog procedure like the application's
                                           // ignores; the window stays up and nothing else happened.
                                           EXPECT_EQ(log.commands, (std::vector<WPARAM>{IDCANCEL, IDOK}));
                                           // Escape must not come through as a close: this
                                           // procedure would end the dialog on SC_CLOSE.
                                           EXPECT_TRUE(log.systemCommands.empty());
                                           EXPECT_NE(Dialog(), nullptr);
                                       }),
                            AtNextWait("Alt+F4", [] { TypeInto(Dialog(), Qt::Key_F4, Qt::AltModifier); })});
    // No close box step is needed here: Alt+F4 closes the dialog, and 0 is the procedure's answer
    // to SC_CLOSE.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.systemCommands, std::vector<WPARAM>{SC_CLOSE});
}

// ------------------------------------------------------------------ frame

TEST(DialogFrame, MinimiseRestoreAndCloseFromTheWindowSystemAreSystemCommands) {
    ProcedureLog log;
    // The states are set on the window handle and not through the widget, so the change comes from
    // below, as from a window manager. The next steps wait until the dialog manager has noticed
    // it.
    const int result =
        RunTestDialog(log, {OnceShown([] { Dialog()->windowHandle()->setWindowStates(Qt::WindowMinimized); }),
                            Step{"minimised", [] { return DialogView().minimized; },
                                 [] { Dialog()->windowHandle()->setWindowStates(Qt::WindowNoState); }},
                            Step{"restored", [] { return !DialogView().minimized; }, [] {}},
                            AtNextWait("still restored", [] { EXPECT_FALSE(Dialog()->isMinimized()); }), CloseBox()});
    EXPECT_EQ(result, 0);
    // One command for each action. If the front end took the manager's own change of the window
    // for another action of the user, an extra entry would show up here.
    EXPECT_EQ(log.systemCommands, (std::vector<WPARAM>{SC_MINIMIZE, SC_RESTORE, SC_CLOSE}));
    EXPECT_EQ(Dialog(), nullptr);  // the window went with the dialog
}

TEST(DialogFrame, CloseIsRefusedUntilTheDialogProcedureEndsTheDialog) {
    // A procedure that handles no SC_CLOSE: the close box only posts Cancel.
    ProcedureLog log;
    // The procedure still records SC_CLOSE but returns FALSE for it, so the manager's default
    // handling takes over.
    log.endsOnClose = false;
    RunTestDialog(log, {OnceShown([] { Dialog()->close(); }), AtNextWait("after close", [&] {
                            EXPECT_NE(Dialog(), nullptr);
                            // Qt's close request alone does not take the window away: it becomes a
                            // system command, and the window stays until the dialog is ended.
                            EXPECT_EQ(log.systemCommands, std::vector<WPARAM>{SC_CLOSE});
                            EXPECT_EQ(log.commands, std::vector<WPARAM>{IDCANCEL});  // the default for Close
                            // Nothing else would end this dialog, since the procedure ignores both
                            // messages; without this call the modal loop would go on.
                            EndDialog(log.dialog, 0);
                        })});
}

// ------------------------------------------------------------------ first frame, cursor

TEST(DialogFirstFrame, IsOnScreenBeforeTheFirstTimerMessageAndTheHourglassShowsDuringIt) {
    // Run ten times: a timer armed before the first frame loses this race
    // most of the time.
    for (int run = 0; run < 10; ++run) {
        ProcedureLog log;
        // The status text may also look blank before it has first been painted. The script
        // therefore waits for this flag as well, or it could take that early blank for the cleared
        // text.
        bool timed = false;
        // Each run has a clock of its own, made inside RunScripted. The prepare function fills in
        // the pointer before the dialog is created, so it is set by the time WM_INITDIALOG
        // arrives.
        platform::ManualClock* clock = nullptr;
        log.onInit = [&clock](HWND dialog) {
            SetTimer(dialog, 1, 1, nullptr);
            // The worst case: the timer is due before the window is even shown.
            clock->Advance(std::chrono::milliseconds(3));
        };
        log.onTimer = [&](HWND dialog) {
            // Killed at once, so that the checks below run once in each run.
            KillTimer(dialog, 1);
            timed = true;
            QLabel* status = StatusText(Dialog());
            ASSERT_NE(status, nullptr);
            // The text must already be on the screen at this point: the handler blocks the loop,
            // so a paint still pending could not happen until it returns.
            const QImage shown = OnScreen(status);
            EXPECT_FALSE(Blank(shown)) << "run " << run;
            EXPECT_EQ(shown, DrawnNow(status)) << "run " << run;  // "Preparing Data...", as drawn now
            SetCursor(LoadCursor(nullptr, IDC_WAIT));
            ShowCursor(TRUE);
            // The cursor has to change within the call itself, as no event is handled before the
            // handler returns. The null test comes first because the next line reads the shape.
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // This sets only the text; the screen follows once the loop runs again, which is what
            // the first step of the script waits for.
            SetDlgItemText(dialog, 13, " ");
            // Balances the ShowCursor(TRUE) above: the calls keep a count, and the cursor is
            // visible while it is not negative. The arrow must therefore still show afterwards.
            ShowCursor(FALSE);
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        };
        RunTestDialog(log,
                      {Step{"the status text cleared on the screen",
                            [&] { return timed && Blank(OnScreen(StatusText(Dialog()))); }, [] {}},
                       CloseBox()},
                      [&clock](ScriptedFrontEnd& scripted) { clock = &scripted.Clock(); });
        // Without this, a run in which the timer never fired would pass with none of the handler's
        // checks made.
        EXPECT_TRUE(timed);
    }
}

TEST(DialogCursor, HiddenCursorIsBlankAndShownAgainWithItsShape) {
    ProcedureLog log;
    RunTestDialog(log, {OnceShown([] {
                            SetCursor(LoadCursor(nullptr, IDC_WAIT));
                            ShowCursor(FALSE);  // count -1: hidden
                            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);
                            // The count is back at 0. The shape set before the cursor was hidden
                            // must return without another SetCursor.
                            ShowCursor(TRUE);
                            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
                            // A null cursor also shows nothing, though the count still allows one;
                            // the next SetCursor alone brings it back.
                            SetCursor(nullptr);
                            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);
                            SetCursor(LoadCursor(nullptr, IDC_ARROW));
                            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
                        }),
                        CloseBox()});
}

// ------------------------------------------------------------------ message box

TEST(MessageBoxWindow, IsModalOverTheDialogAndEachWayOfDismissingItAnswersOk) {
    // One box per way of dismissing it; the procedure raises them one after
    // another from its timer message under the hourglass, as the preparation
    // pass raises its warnings.
    const std::vector<std::pair<const char*, std::function<void(QMessageBox*)>>> dismissals = {
        {"click OK", [](QMessageBox* box) { ClickOn(ButtonNamed(box, "OK")); }},
        {"Enter", [](QMessageBox* box) { TypeInto(box, Qt::Key_Return); }},
        {"Space", [](QMessageBox* box) { TypeInto(box, Qt::Key_Space); }},
        {"Escape", [](QMessageBox* box) { TypeInto(box, Qt::Key_Escape); }},
        {"close box", [](QMessageBox* box) { box->close(); }},
    };
    ProcedureLog log;
    std::vector<int> answers;
    // Trumpet is enabled so that a click that got past a message box would leave a command 10 in
    // the log.
    log.onInit = [](HWND dialog) {
        EnableButtons(dialog, {10});
        SetTimer(dialog, 1, 1, nullptr);
    };
    log.onTimer = [&](HWND dialog) {
        // Each message box below runs a loop of its own. A timer still alive could fire in there
        // and enter this handler again.
        KillTimer(dialog, 1);
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        // MessageBox returns only when its box has been dismissed, so the five boxes come one at a
        // time, all within a single timer message.
        for (std::size_t i = 0; i < dismissals.size(); ++i)
            answers.push_back(
                MessageBox(dialog, "Could not create Trumpet.Wav.", "Timbrola", MB_ICONEXCLAMATION | MB_OK));
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    };
    std::vector<Step> steps;
    for (const auto& [how, dismiss] : dismissals) {
        // One step for each box, in the order of the dismissals. The condition waits for the box
        // to be visible, as the handler raises the next one only after the last has returned.
        steps.push_back(Step{std::string("a box to dismiss by ") + how, [] { return VisibleMessageBox() != nullptr; },
                             [&, how = how, dismiss = dismiss] {
                                 // The description and the dismissal are copied into the step, as
                                 // it runs long after this loop has moved on.
                                 QMessageBox* box = VisibleMessageBox();
                                 EXPECT_EQ(box->windowTitle(), Caption) << how;
                                 EXPECT_EQ(box->text(), QStringLiteral("Could not create Trumpet.Wav.")) << how;
                                 EXPECT_EQ(box->icon(), QMessageBox::Warning) << how;
                                 EXPECT_EQ(box->buttons().size(), 1) << how;
                                 EXPECT_NE(ButtonNamed(box, "OK"), nullptr) << how;
                                 // Parent, modality and transient parent are checked one by one:
                                 // they tie the box to the dialog for Qt and for the window
                                 // system, and the box could have one without the others.
                                 EXPECT_EQ(box->parentWidget(), Dialog()) << how;
                                 EXPECT_EQ(box->windowModality(), Qt::WindowModal) << how;
                                 // A dialog over its owner, as a stock box is: a sheet gets no frame on Wayland.
                                 EXPECT_EQ(box->windowType(), Qt::Dialog) << how;
                                 EXPECT_EQ(box->windowHandle()->transientParent(), Dialog()->windowHandle()) << how;
                                 EXPECT_EQ(QApplication::activeModalWidget(), box) << how;
                                 // The dialog manager must know the dialog as disabled too, since
                                 // Qt's modality blocks only the input that passes through Qt.
                                 EXPECT_FALSE(DialogView().enabled) << how;
                                 EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor)
                                     << how << ": the box keeps the hourglass of the pass that raised it";
                                 ClickOn(Button("Trumpet"));  // blocked while the box is up
                                 // Comes last, because the box is on its way out from here on and
                                 // its pointer should not be used again.
                                 dismiss(box);
                             }});
    }
    // Two conditions: all answers are in, and the dialog is the active window again. The second
    // can come later than the first, and the click that follows needs it.
    steps.push_back(
        Step{"all boxes dismissed and the dialog active again",
             [&] { return answers.size() == dismissals.size() && QApplication::activeWindow() == Dialog(); },
             [&] {
                 // Escape and the close box count as OK as well, since a box with a single OK
                 // button has no other answer.
                 EXPECT_EQ(answers, std::vector<int>(dismissals.size(), IDOK));
                 // Trumpet was clicked once under each of the boxes, and none of those clicks may
                 // have been kept for later.
                 EXPECT_TRUE(log.commands.empty());
                 EXPECT_EQ(VisibleMessageBox(), nullptr);
                 EXPECT_TRUE(DialogView().enabled);
             }});
    // The block must end with the last box: the same click now gives the command 10, and only
    // once.
    steps.push_back(AtNextWait("click Trumpet", [] { ClickOn(Button("Trumpet")); }));
    steps.push_back(AtNextWait("after the click", [&] { EXPECT_EQ(log.commands, std::vector<WPARAM>{10}); }));
    steps.push_back(CloseBox());
    EXPECT_EQ(RunTestDialog(log, std::move(steps)), 0);
}

// ------------------------------------------------------------------ accessibility

TEST(DialogAccessibility, ControlsCarryTheirTextsAndStates) {
    ProcedureLog log;
    // Asked again at each use, so a check made after a change reads the state of that moment.
    auto describe = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); };
    RunTestDialog(log, {OnceShown([&] {
                            QAccessibleInterface* trumpet = describe(Button("Trumpet"));
                            ASSERT_NE(trumpet, nullptr);
                            EXPECT_EQ(trumpet->role(), QAccessible::Button);
                            EXPECT_EQ(trumpet->text(QAccessible::Name), QStringLiteral("Trumpet"));
                            // No button has been enabled yet, and a screen reader must be told so.
                            EXPECT_TRUE(trumpet->state().disabled);
                            QAccessibleInterface* status = describe(StatusText(Dialog()));
                            // The static text labels no control after it: the dialog's status line.
                            EXPECT_EQ(status->role(), QAccessible::StatusBar);
                            EXPECT_EQ(describe(Dialog())->role(), QAccessible::Dialog);
                            // The status line is named by its own text, so a reader announces what
                            // it says at the moment.
                            EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("Preparing Data..."));
                            EXPECT_EQ(describe(Dialog())->text(QAccessible::Name), Caption);
                            // The change is made through the window calls, as an application makes
                            // it, and not on the widgets. The next step then checks that it has
                            // reached Qt.
                            EnableWindow(GetDlgItem(log.dialog, 10), TRUE);
                            // The ampersand is there on purpose: Qt can take one as the mark of a
                            // shortcut key, but here it has to arrive unchanged in both the label
                            // and its accessible name.
                            SetDlgItemText(log.dialog, 13, "Ready & waiting");
                        }),
                        AtNextWait("changed",
                                   [&] {
                                       EXPECT_FALSE(describe(Button("Trumpet"))->state().disabled);
                                       EXPECT_EQ(describe(StatusText(Dialog()))->text(QAccessible::Name),
                                                 QStringLiteral("Ready & waiting"));
                                       EXPECT_EQ(StatusText(Dialog())->text(), QStringLiteral("Ready & waiting"));
                                   }),
                        CloseBox()});
}

}  // namespace
