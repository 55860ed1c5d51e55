// The dialog manager run headless: windows from a template of the test's own,
// a dialog procedure that records what reaches it, input injected through
// the entry points a front end uses.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog/dialog_manager.h"
#include "platform/dialog/dialog_session.h"
#include "platform/dialog/forwarding_front_end.h"
#include "platform/dialog/timer_clock.h"
#include "platform/headless/headless_front_end.h"
#include "platform/resources.h"
#include "platform/winapi.h"

// The module of this test: one dialog with three buttons and a text.
namespace {

// Opens dialogs on a headless front end, feeds them scripted input and checks both the messages
// the dialog procedure got and the window state the front end sees. The fixture's Run creates a
// HeadlessRun from a list of steps, points the global current at the fixture's Procedure and stays
// in DialogBox until the dialog ends. RecordingProc logs each message there and then calls the
// test's onMessage hook, so a test acts from two sides: steps play the user, the hook plays the
// application. Windows are gone once the loop ends, so steps copy what is to be checked
// afterwards.
constexpr uint32_t Button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// The class name is spelled in three ways so that building the panel also covers matching it
// without regard to case. Second starts disabled for the skipping tests, and the group mark on the
// text ends the group of the buttons, so arrow keys wrap among 20 to 22.
constexpr DialogItemTemplate PanelItems[] = {
    {20, "Button", "First", 8, 8, 40, 14, Button},
    {21, "BUTTON", "Second", 56, 8, 40, 14, Button | WS_DISABLED},
    {22, "button", "Third", 104, 8, 40, 14, Button},
    {23, "STATIC", "Status", 8, 30, 100, 8, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
};
// The 4 is the length of PanelItems and has to change with it. CW_USEDEFAULT as the x position is
// what the view reports as placedByWindowManager.
constexpr DialogTemplate Panel = {
    "PANEL", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, 0, 160, 44, "Panel", 4, PanelItems};
// Two groups of buttons: the arrow keys keep to the group of the focus.
constexpr DialogItemTemplate GroupsItems[] = {
    {30, "BUTTON", "A", 8, 8, 30, 14, Button},
    {31, "BUTTON", "B", 40, 8, 30, 14, Button},
    {32, "BUTTON", "C", 72, 8, 30, 14, Button | WS_GROUP},
    {33, "BUTTON", "D", 104, 8, 30, 14, Button},
};
constexpr DialogTemplate Groups = {"GROUPS", WS_CAPTION | WS_SYSMENU, 0, 0, 144, 30, "Groups", 4, GroupsItems};
constexpr const DialogTemplate* PanelDialogs[] = {&Panel, &Groups};
// The count must match the entries of PanelDialogs.
const ModuleResources PanelResources = {2, PanelDialogs};
ModuleInstance PanelModule{&PanelResources};

}  // namespace

namespace {

using platform::DialogKey;
using platform::DialogManager;
using platform::HeadlessFrontEnd;
using platform::HeadlessRun;
using platform::WindowKind;
using platform::WindowView;

// One logged message without its LPARAM. The defaulted comparison lets whole vectors be checked
// against a literal list, order included.
struct Received {
    UINT message;
    WPARAM wParam;
    bool operator==(const Received&) const = default;
};

// What the procedure saw, and how it answers.
struct Procedure {
    std::vector<Received> received;
    // Answer to WM_INITDIALOG: true leaves the first focus to the manager, false leaves the dialog
    // without one unless the test sets it.
    bool initDialogResult = true;
    bool handleSystemCommands = false;
    UINT timerOnInit = 0;  // ms; 0 for none
    // Runs after the message is logged and before it is answered. It returns nothing, so it can
    // act on the dialog but not change the answer.
    std::function<void(HWND, UINT, WPARAM)> onMessage;
};
// Not owned. RecordingProc reads it without a null check, so it has to be set before a dialog is
// opened, also in tests that don't go through Run.
Procedure* current = nullptr;

// A dialog procedure is a plain function without room for captured state, hence the detour through
// current.
BOOL RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Logged before the hook runs: a hook may open a message box with a loop of its own, and
    // messages arriving meanwhile must come later in the list.
    current->received.push_back({message, wParam});
    if (current->onMessage) current->onMessage(dialog, message, wParam);
    switch (message) {
    case WM_INITDIALOG:
        if (current->timerOnInit) SetTimer(dialog, 1, current->timerOnInit, nullptr);
        return current->initDialogResult ? TRUE : FALSE;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE) {
            // The 7 comes back from DialogBox, so a test that sees 7 knows that the dialog ended
            // through SC_CLOSE.
            EndDialog(dialog, 7);
            return TRUE;
        }
        // FALSE passes minimize, restore and the like on to the manager's default handling.
        return current->handleSystemCommands ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

class DialogManagerTest : public ::testing::Test {
protected:
    // Runs the panel with the steps; the last step should close it. The
    // run's manager stays current until the next run or the test's end.
    // whenReady, if set, is registered with the manager before the dialog.
    int Run(std::vector<HeadlessFrontEnd::Step> steps, const char* dialog = "panel") {
        run.reset();
        run = std::make_unique<HeadlessRun>(std::move(steps));
        if (whenReady) run->Manager().WhenReady(whenReady);
        current = &procedure;
        return DialogBox(&PanelModule, dialog, nullptr, RecordingProc);
    }

    // A snapshot by value of the topmost dialog: it doesn't follow later input, so steps call this
    // again after each action. A dialog must be open, as the result of TopWindow is dereferenced
    // unchecked.
    static WindowView Dialog() { return *DialogManager::Current().TopWindow(WindowKind::Dialog); }
    // Goes through SC_CLOSE rather than ending the dialog directly, so with RecordingProc the
    // close is logged and the run returns 7.
    static void Close(DialogManager& manager) { manager.SystemCommand(Dialog().id, SC_CLOSE); }

    // Keeps the order of arrival but drops WM_INITDIALOG, WM_SYSCOMMAND and the rest, so expected
    // lists need not mention the opening and closing of the dialog.
    std::vector<Received> CommandsAndTimers() const {
        std::vector<Received> found;
        for (const Received& r : procedure.received)
            if (r.message == WM_COMMAND || r.message == WM_TIMER) found.push_back(r);
        return found;
    }

    Procedure procedure;
    std::function<void()> whenReady;
    std::unique_ptr<HeadlessRun> run;
};

// Run asks for "panel" while the template is named "PANEL". The expected size and boxes come
// straight from the template: 160 by 44, a minimize box, no maximize box and no sizing border.
TEST_F(DialogManagerTest, BuildsTheWindowFromTheTemplateFoundWithoutRegardToCase) {
    WindowView seen;
    EXPECT_EQ(Run({[&](DialogManager& m) {
                  seen = Dialog();
                  Close(m);
              }}),
              7);
    EXPECT_EQ(seen.caption, "Panel");
    EXPECT_TRUE(seen.placedByWindowManager);
    EXPECT_EQ(seen.width, 160);
    EXPECT_EQ(seen.height, 44);
    EXPECT_TRUE(seen.hasSystemMenu);
    EXPECT_TRUE(seen.hasMinimizeBox);
    EXPECT_FALSE(seen.hasMaximizeBox);
    EXPECT_FALSE(seen.resizable);
    ASSERT_EQ(seen.controls.size(), 4u);
    EXPECT_EQ(seen.controls[0].kind, platform::ControlKind::PushButton);
    EXPECT_EQ(seen.controls[2].kind, platform::ControlKind::PushButton);
    EXPECT_EQ(seen.controls[3].kind, platform::ControlKind::StaticText);
    EXPECT_FALSE(seen.controls[1].enabled);
    // The text has no WS_TABSTOP, unlike the buttons.
    EXPECT_FALSE(seen.controls[3].tabStop);
    EXPECT_TRUE(DialogManager::Current().Windows().empty()) << "the window is gone after the loop";
}

TEST_F(DialogManagerTest, MissingTemplateOrFrontEndFailsWithMinusOne) {
    // Set although no message is expected: should a dialog open after all, the procedure would log
    // it and the final check would fail instead of a null pointer being used.
    current = &procedure;
    EXPECT_EQ(DialogBox(&PanelModule, "panel", nullptr, RecordingProc), -1) << "outside every session";
    // Supplies a session and a front end, so the failure that follows comes from the unknown
    // template name alone. The script can be empty because no loop starts.
    HeadlessRun none({});
    EXPECT_EQ(DialogBox(&PanelModule, "NOSUCH", nullptr, RecordingProc), -1);
    EXPECT_TRUE(procedure.received.empty());
}

TEST_F(DialogManagerTest, InitDialogComesFirstAndItsResultDecidesTheFirstFocus) {
    int focused = -1;
    Run({[&](DialogManager& m) {
        focused = Dialog().focusedControl;
        Close(m);
    }});
    ASSERT_FALSE(procedure.received.empty());
    EXPECT_EQ(procedure.received.front().message, WM_INITDIALOG);
    EXPECT_EQ(focused, 20) << "TRUE puts the focus on the first enabled tab stop";

    // Clears the log and puts the answers back to their defaults, so the second run differs from
    // the first in the init result only.
    procedure = {};
    procedure.initDialogResult = false;
    Run({[&](DialogManager& m) {
        focused = Dialog().focusedControl;
        Close(m);
    }});
    // 0 stands for no focused control; the starting value -1 would show a step that never ran.
    EXPECT_EQ(focused, 0);
}

// The timer is set while WM_INITDIALOG is handled, the earliest moment the procedure has. The
// counter would go on rising with any tick after KillTimer, so a final 3 shows both that the timer
// repeats and that killing it works.
TEST_F(DialogManagerTest, TimerFiresOnlyAfterTheFirstPaintAndUntilKilled) {
    procedure.timerOnInit = 1;
    int timers = 0;
    procedure.onMessage = [&](HWND dialog, UINT message, WPARAM) {
        if (message == WM_TIMER && ++timers == 3) KillTimer(dialog, 1);
    };
    Run({[&](DialogManager& m) { Close(m); }});
    EXPECT_EQ(timers, 3);
    // The panel is the one window of this run, so the first entry is its first frame.
    const WindowView& firstFrame = run->FrontEnd().FirstFrames().begin()->second;
    EXPECT_EQ(firstFrame.caption, "Panel");
    EXPECT_EQ(procedure.received[0].message, WM_INITDIALOG);
    // Directly after WM_INITDIALOG: no other message reaches the procedure before the first tick.
    EXPECT_EQ(procedure.received[1].message, WM_TIMER);
}

TEST_F(DialogManagerTest, ReadyComesOnceAfterTheFirstPaintAndTheTimerThatWasDueByThen) {
    std::vector<std::string> events;
    bool paintedWhenReady = false;
    procedure.onMessage = [&](HWND dialog, UINT message, WPARAM) {
        if (message == WM_INITDIALOG) {
            // As on a screen, the first frame takes longer than a preparation timer's millisecond.
            SetTimer(dialog, 1, 1, nullptr);
            run->Clock().Advance(std::chrono::milliseconds(1));
        }
        if (message == WM_TIMER) {
            events.push_back("preparation");
            KillTimer(dialog, 1);
        }
    };
    whenReady = [&] {
        events.push_back("ready");
        paintedWhenReady = !run->FrontEnd().FirstFrames().empty();
    };
    Run({[&](DialogManager& m) {
             events.push_back("input");
             m.WhenReady([&] { events.push_back("asked for once ready"); });
             m.Click(Dialog().id, 20);
         },
         [&](DialogManager& m) {
             events.push_back("input");
             Close(m);
         }});
    EXPECT_TRUE(paintedWhenReady);
    EXPECT_EQ(events, (std::vector<std::string>{"preparation", "ready", "input", "asked for once ready", "input"}));
}

TEST_F(DialogManagerTest, ReadyDoesNotWaitForATimerDueLaterNorForTheCursor) {
    // No hourglass comes and goes here: only the dialog manager's state tells.
    std::vector<std::string> events;
    procedure.onMessage = [&](HWND dialog, UINT message, WPARAM) {
        if (message == WM_INITDIALOG) SetTimer(dialog, 2, 1000, nullptr);
        if (message == WM_TIMER) {
            events.push_back("timer");
            KillTimer(dialog, 2);
        }
    };
    whenReady = [&] { events.push_back("ready"); };
    Run({[&](DialogManager& m) {
        events.push_back("input");
        Close(m);
    }});
    EXPECT_EQ(events, (std::vector<std::string>{"ready", "timer", "input"}));
    EXPECT_TRUE(run->FrontEnd().CursorChanges().empty());
}

// Passes everything to a headless front end and keeps the timeout of each wait.
class WaitRecorder : public platform::ForwardingFrontEnd {
public:
    using ForwardingFrontEnd::ForwardingFrontEnd;
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override {
        waits.push_back(timeout);
        Shown().WaitForInput(timeout);
    }
    std::vector<std::optional<std::chrono::milliseconds>> waits;
};

TEST_F(DialogManagerTest, TheReadyFrameIsHandedToTheFrontEndInAWaitThatEndsAtOnceBeforeTheActionRuns) {
    platform::ManualClock clock;
    DialogManager manager(clock);
    HeadlessFrontEnd headless(manager, clock, {[](DialogManager& m) { Close(m); }});
    WaitRecorder recorder(headless);
    const platform::DialogSession session(manager, recorder);
    std::vector<std::optional<std::chrono::milliseconds>> waitsBeforeReady;
    manager.WhenReady([&] { waitsBeforeReady = recorder.waits; });
    current = &procedure;
    EXPECT_EQ(DialogBox(&PanelModule, "panel", nullptr, RecordingProc), 7);
    // The first wait paints; the one that ends at once shows that frame.
    EXPECT_EQ(waitsBeforeReady,
              (std::vector<std::optional<std::chrono::milliseconds>>{std::nullopt, std::chrono::milliseconds(0)}));
}

// The timer falls due while the click on 20 is being handled, 5 ms passed against a period of 1
// ms. The command of 22 must still come ahead of it in the log.
TEST_F(DialogManagerTest, InputIsHandledBeforeADueTimer) {
    procedure.onMessage = [&](HWND dialog, UINT message, WPARAM wParam) {
        if (message == WM_COMMAND && wParam == 20) {
            SetTimer(dialog, 5, 1, nullptr);
            run->Clock().Advance(std::chrono::milliseconds(5));  // the timer is due now
        }
        // Without this the timer would repeat and could add further WM_TIMER entries to the list
        // compared below.
        if (message == WM_TIMER) KillTimer(dialog, 5);
    };
    Run({[&](DialogManager& m) {
             m.Click(Dialog().id, 20);
             m.Click(Dialog().id, 22);
         },
         [&](DialogManager& m) { Close(m); }});
    EXPECT_EQ(CommandsAndTimers(), (std::vector<Received>{{WM_COMMAND, 20}, {WM_COMMAND, 22}, {WM_TIMER, 5}}));
}

// The hook moves the clock 49 ms into a 50 ms period, which leaves 1 ms for the loop to wait. The
// comparison can be exact because both times are read from the run's own clock: 49 + 1 = 50.
TEST_F(DialogManagerTest, ATimerFiresWhenItsPeriodHasPassedOnTheClockItIsHanded) {
    std::chrono::steady_clock::duration set{}, fired{};
    procedure.onMessage = [&](HWND dialog, UINT message, WPARAM wParam) {
        if (message == WM_COMMAND && wParam == 20) {
            SetTimer(dialog, 5, 50, nullptr);
            set = run->Clock().Now().time_since_epoch();
            run->Clock().Advance(std::chrono::milliseconds(49));  // one millisecond short
        }
        if (message == WM_TIMER) {
            fired = run->Clock().Now().time_since_epoch();
            KillTimer(dialog, 5);
        }
    };
    Run({[&](DialogManager& m) { m.Click(Dialog().id, 20); }, [&](DialogManager& m) { Close(m); }});
    EXPECT_EQ(fired - set, std::chrono::milliseconds(50)) << "the loop waited for the last millisecond only";
}

// What a timer procedure was called with, except for the time argument, which the tests don't
// compare.
struct TimerCall {
    HWND window;
    UINT message;
    UINT id;
    bool operator==(const TimerCall&) const = default;
};
// Global because a timer procedure, like a dialog procedure, can't carry captured state. It
// outlives the single test, so its user clears it first.
std::vector<TimerCall> timerCalls;

void RecordTimerCall(HWND window, UINT message, UINT id, DWORD) {
    timerCalls.push_back({window, message, id});
    // Stops the timer at its first call, so the list holds exactly one entry.
    KillTimer(window, id);
}

// The procedure passed to SetTimer gets the window, WM_TIMER and the timer's id, here 6. The
// second half checks that the same tick wasn't delivered to RecordingProc as well.
TEST_F(DialogManagerTest, ATimerGivenAProcedureOfItsOwnCallsThatProcedureAndNotTheDialogs) {
    timerCalls.clear();
    HWND panel = nullptr;
    procedure.onMessage = [&](HWND dialog, UINT message, WPARAM wParam) {
        if (message != WM_COMMAND || wParam != 20) return;
        panel = dialog;
        SetTimer(dialog, 6, 10, RecordTimerCall);
        run->Clock().Advance(std::chrono::milliseconds(10));
    };
    Run({[&](DialogManager& m) { m.Click(Dialog().id, 20); }, [&](DialogManager& m) { Close(m); }});
    EXPECT_EQ(timerCalls, (std::vector<TimerCall>{{panel, WM_TIMER, 6}}));
    for (const Received& r : procedure.received)
        EXPECT_FALSE(r.message == WM_TIMER && r.wParam == 6) << "the dialog procedure saw the timer";
}

// Opens a session inside another one and leaves it by an exception: noSteps has an empty script,
// so the dialog's loop throws ScriptEnded. Unwinding has to detach the front end from the manager
// and make the outer manager current again.
TEST_F(DialogManagerTest, ASessionLeftByAnExceptionTakesItsFrontEndAndCurrencyWithIt) {
    platform::ManualClock clock;
    // Manager, clock and front end are built by hand here because the test needs a manager that
    // outlives its session, to ask it for a dialog afterwards.
    DialogManager manager(clock);
    HeadlessFrontEnd noSteps(manager, clock, {});
    current = &procedure;
    {
        const HeadlessRun outer({});
        DialogManager& outerManager = DialogManager::Current();
        EXPECT_THROW(
            {
                const platform::DialogSession session(manager, noSteps);
                EXPECT_EQ(&DialogManager::Current(), &manager);
                (void)DialogBox(&PanelModule, "panel", nullptr, RecordingProc);
            },
            HeadlessFrontEnd::ScriptEnded);
        EXPECT_EQ(&DialogManager::Current(), &outerManager) << "the enclosing session is current again";
    }
    // Called on the manager itself, since it is no longer the current one. The outer run has ended
    // too, which the next line relies on.
    EXPECT_EQ(manager.RunDialog(PanelResources, "panel", nullptr, RecordingProc), -1) << "no front end is left behind";
    EXPECT_EQ(DialogBox(&PanelModule, "panel", nullptr, RecordingProc), -1) << "outside every session";
}

// Three clicks, one command: the disabled button and the text send nothing. The focus is read
// after the last click, so it must be on 22 and not still on 20.
TEST_F(DialogManagerTest, ClicksPressOnlyEnabledButtonsAndMoveTheFocus) {
    int focusAfterClick = 0;
    Run({[&](DialogManager& m) {
             m.Click(Dialog().id, 21);  // disabled
             m.Click(Dialog().id, 23);  // static text
             m.Click(Dialog().id, 22);
             focusAfterClick = Dialog().focusedControl;
         },
         [&](DialogManager& m) { Close(m); }});
    EXPECT_EQ(CommandsAndTimers(), (std::vector<Received>{{WM_COMMAND, 22}}));
    EXPECT_EQ(focusAfterClick, 22);
}

// One row of the keyboard tables: the keys are sent in order within a single step, then the focus
// and the logged commands are compared. The name becomes part of the test's name, so it must be
// unique in its table and a valid identifier.
struct KeyCase {
    const char* name;
    std::vector<DialogKey> keys;
    int focusAfter;
    std::vector<Received> commands;
};

// Joins the fixture with a parameter, so the TEST_P body can use Run and CommandsAndTimers like
// the other tests.
class DialogKeyboardTest : public DialogManagerTest, public ::testing::WithParamInterface<KeyCase> {};

// For the keys Tab and Space the focus goes from 20 past the disabled 21 to 22, and Space then
// sends WM_COMMAND with 22.
TEST_P(DialogKeyboardTest, KeysActAsInAWindowsDialog) {
    const KeyCase& c = GetParam();
    int focusAfter = -1;
    Run({[&](DialogManager& m) {
             for (DialogKey key : c.keys)
                 m.Key(Dialog().id, key);
             focusAfter = Dialog().focusedControl;
         },
         [&](DialogManager& m) { Close(m); }});
    EXPECT_EQ(focusAfter, c.focusAfter);
    EXPECT_EQ(CommandsAndTimers(), c.commands);
}

// The panel starts with the focus on 20; 21 is disabled and skipped.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeyboardTest,
    ::testing::Values(KeyCase{"TabSkipsDisabled", {DialogKey::Tab}, 22, {}},
                      KeyCase{"TabWraps", {DialogKey::Tab, DialogKey::Tab}, 20, {}},
                      KeyCase{"ShiftTabWraps", {DialogKey::ShiftTab}, 22, {}},
                      KeyCase{"SpacePressesFocused", {DialogKey::Tab, DialogKey::Space}, 22, {{WM_COMMAND, 22}}},
                      KeyCase{"EnterPressesFocused", {DialogKey::Enter}, 20, {{WM_COMMAND, 20}}},
                      KeyCase{"EscapeIsCancel", {DialogKey::Escape}, 20, {{WM_COMMAND, IDCANCEL}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Arrow keys move the focus within the group of the focused control,
// wrapping round inside it and skipping controls that can't take input.
INSTANTIATE_TEST_SUITE_P(
    Arrows, DialogKeyboardTest,
    ::testing::Values(
        KeyCase{"RightSkipsDisabled", {DialogKey::Right}, 22, {}}, KeyCase{"DownIsRight", {DialogKey::Down}, 22, {}},
        KeyCase{"RightWrapsWithinTheGroup", {DialogKey::Right, DialogKey::Right}, 20, {}},
        KeyCase{"LeftWrapsBackSkippingDisabled", {DialogKey::Left}, 22, {}},
        KeyCase{"UpIsLeft", {DialogKey::Up, DialogKey::Up}, 20, {}},
        KeyCase{"SpacePressesWhereTheArrowLeftTheFocus", {DialogKey::Right, DialogKey::Space}, 22, {{WM_COMMAND, 22}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Right twice goes 30, 31 and back to 30, as 32 belongs to the next group. Tab is what crosses
// over, from 31 to 32, and the arrows then stay between 32 and 33.
TEST_F(DialogManagerTest, ArrowKeysKeepToTheGroupThatAGroupMarkStarts) {
    struct Move {
        DialogKey key;
        int focusAfter;
    };
    // The focus starts on 30; 32 starts the second group.
    const Move moves[] = {{DialogKey::Right, 31}, {DialogKey::Right, 30}, {DialogKey::Left, 31}, {DialogKey::Tab, 32},
                          {DialogKey::Right, 33}, {DialogKey::Down, 32},  {DialogKey::Up, 33},   {DialogKey::Left, 32}};
    // The focus is noted after each key, since a wrong move could be hidden by the next one if
    // only the last position were compared.
    std::vector<int> focus;
    Run({[&](DialogManager& m) {
             for (const Move& move : moves) {
                 m.Key(Dialog().id, move.key);
                 focus.push_back(Dialog().focusedControl);
             }
         },
         [&](DialogManager& m) { Close(m); }},
        "groups");
    std::vector<int> expected;
    for (const Move& move : moves)
        expected.push_back(move.focusAfter);
    EXPECT_EQ(focus, expected);
}

TEST_F(DialogManagerTest, AnArrowFromAFocusedDisabledButtonGoesToTheNextOneThatTakesInput) {
    int focusAfter = 0;
    Run({[&](DialogManager& m) {
             // Window ids and HWND values are the same number, so an id from the view can be cast
             // for the Win32 calls. SetFocus accepts the disabled button, which clicks and keys
             // would have passed over.
             SetFocus(GetDlgItem(reinterpret_cast<HWND>(static_cast<uintptr_t>(Dialog().id)), 21));
             m.Key(Dialog().id, DialogKey::Right);
             focusAfter = Dialog().focusedControl;
         },
         [&](DialogManager& m) { Close(m); }});
    EXPECT_EQ(focusAfter, 22);
}

// QueuedClick stands for a click made before the loop last took input, Click for one made now. The
// expected commands in order: 20 from the first step, 22 from the queued click, 22 again from
// Space, 21 once it had been enabled long enough, and 20 from the last click.
TEST_F(DialogManagerTest, AQueuedClickIsJudgedByWhatTheUserCouldOperateWhenItWasMade) {
    // Pressing First enables Second while the loop is blocked, as the
    // preparation pass enables the play buttons.
    procedure.onMessage = [&](HWND dialog, UINT message, WPARAM wParam) {
        if (message == WM_COMMAND && wParam == 20) EnableWindow(GetDlgItem(dialog, 21), TRUE);
    };
    int focusAfterQueued = 0;
    Run({[&](DialogManager& m) { m.Click(Dialog().id, 20); },
         [&](DialogManager& m) {
             // Read now, made while Second was still greyed out: ignored, not even focused.
             m.QueuedClick(Dialog().id, 21);
             focusAfterQueued = Dialog().focusedControl;
             // Third could be operated all the while.
             m.QueuedClick(Dialog().id, 22);
             // A key typed ahead is judged as it is delivered: Space presses the focus, Third.
             m.Key(Dialog().id, DialogKey::Space);
         },
         [&](DialogManager& m) {
             // The loop has taken input with Second enabled since.
             m.QueuedClick(Dialog().id, 21);
             m.Click(Dialog().id, 20);
         },
         [&](DialogManager& m) { Close(m); }});
    // Read after the ignored click on 21, so the focus is still where the click on 20 had put it.
    EXPECT_EQ(focusAfterQueued, 20);
    EXPECT_EQ(CommandsAndTimers(),
              (std::vector<Received>{
                  {WM_COMMAND, 20}, {WM_COMMAND, 22}, {WM_COMMAND, 22}, {WM_COMMAND, 21}, {WM_COMMAND, 20}}));
}

// The message box runs its own loop inside the handler of command 20, so the second step acts
// while that handler hasn't returned. The same queued click is then made in two successive steps:
// the first is dropped, as the dialog was disabled at the time, and the second counts. Hence a
// single 22 in the list.
TEST_F(DialogManagerTest, AQueuedClickOnADialogThatAMessageBoxHeldIsIgnored) {
    procedure.onMessage = [&](HWND dialog, UINT message, WPARAM wParam) {
        if (message == WM_COMMAND && wParam == 20) MessageBox(dialog, "x", "Panel", MB_OK);
    };
    Run({[&](DialogManager& m) { m.Click(Dialog().id, 20); },
         [&](DialogManager& m) { m.Key(m.TopWindow(WindowKind::MessageBox)->id, DialogKey::Enter); },
         [&](DialogManager& m) {
             // Made while the box was up, read once it had gone.
             m.QueuedClick(Dialog().id, 22);
         },
         [&](DialogManager& m) { m.QueuedClick(Dialog().id, 22); }, [&](DialogManager& m) { Close(m); }});
    EXPECT_EQ(CommandsAndTimers(), (std::vector<Received>{{WM_COMMAND, 20}, {WM_COMMAND, 22}}));
}

// A FALSE init result leaves no control focused. The panel has no control with the id IDOK, so the
// command comes from the key itself and not from a button.
TEST_F(DialogManagerTest, EnterWithoutAFocusedButtonSendsOk) {
    procedure.initDialogResult = false;
    Run({[&](DialogManager& m) { m.Key(Dialog().id, DialogKey::Enter); }, [&](DialogManager& m) { Close(m); }});
    EXPECT_EQ(CommandsAndTimers(), (std::vector<Received>{{WM_COMMAND, IDOK}}));
}

// Space does nothing on a disabled button, and Enter falls back to IDOK as if no button had the
// focus. One command in the log therefore accounts for both keys.
TEST_F(DialogManagerTest, AFocusedDisabledButtonTakesNoKeys) {
    bool focusVisible = true;
    Run({[&](DialogManager& m) {
             SetFocus(GetDlgItem(reinterpret_cast<HWND>(static_cast<uintptr_t>(Dialog().id)), 21));
             focusVisible = Dialog().FocusVisible();
             m.Key(Dialog().id, DialogKey::Space);
             m.Key(Dialog().id, DialogKey::Enter);
         },
         [&](DialogManager& m) { Close(m); }});
    EXPECT_FALSE(focusVisible);
    EXPECT_EQ(CommandsAndTimers(), (std::vector<Received>{{WM_COMMAND, IDOK}}));
}

TEST_F(DialogManagerTest, EveryWayOfClosingArrivesAsScClose) {
    // The unary plus turns each captureless lambda into a function pointer; the lambdas have
    // different types and couldn't share one list otherwise.
    for (auto close : {+[](DialogManager& m) { m.Key(Dialog().id, DialogKey::AltF4); },
                       +[](DialogManager& m) { m.SystemCommand(Dialog().id, SC_CLOSE); }}) {
        procedure = {};
        EXPECT_EQ(Run({close}), 7);
        // The close is the last entry, so no message reaches the procedure after it has called
        // EndDialog.
        EXPECT_EQ(procedure.received.back(), (Received{WM_SYSCOMMAND, SC_CLOSE}));
    }
}

// RecordingProc answers FALSE to these commands. The panel has neither a maximize box nor a sizing
// border, so SC_MAXIMIZE and SC_SIZE must leave it at its template width of 160.
TEST_F(DialogManagerTest, UnhandledSystemCommandsGetTheDefaultHandling) {
    bool minimized = false, maximizedOrResized = false;
    Run({[&](DialogManager& m) { m.SystemCommand(Dialog().id, SC_MINIMIZE); },
         [&](DialogManager& m) {
             minimized = Dialog().minimized;
             m.SystemCommand(Dialog().id, SC_RESTORE);
             m.SystemCommand(Dialog().id, SC_MAXIMIZE);
             m.SystemCommand(Dialog().id, SC_SIZE);
         },
         [&](DialogManager& m) {
             // Also checks the restore: the dialog was minimized in the step before and must not
             // be any more.
             maximizedOrResized = Dialog().minimized || Dialog().width != 160;
             Close(m);
         }});
    EXPECT_TRUE(minimized);
    EXPECT_FALSE(maximizedOrResized);
}

// Does by hand what Run does, because Run is tied to RecordingProc, which answers SC_CLOSE itself.
TEST_F(DialogManagerTest, AnUnhandledCloseIsTheCancelCommand) {
    run = std::make_unique<HeadlessRun>(
        std::vector<HeadlessFrontEnd::Step>{[](DialogManager& m) { m.SystemCommand(Dialog().id, SC_CLOSE); }});
    current = &procedure;
    // Returns FALSE throughout, so the close reaches the default handling and comes back as
    // WM_COMMAND with IDCANCEL. Ending with 3 instead of 7 tells this path from the usual one.
    const FARPROC leavesSystemCommands = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        current->received.push_back({message, wParam});
        if (message == WM_COMMAND && wParam == IDCANCEL) EndDialog(dialog, 3);
        return FALSE;
    };
    EXPECT_EQ(DialogBox(&PanelModule, "PANEL", nullptr, leavesSystemCommands), 3);
    EXPECT_EQ(procedure.received.back(), (Received{WM_COMMAND, IDCANCEL}));
}

// The click on 20 opens the box from within the handler, so the later steps run inside the box's
// loop until OK is clicked. In between, the owner is sent a click, a key and a close, none of
// which may take effect.
TEST_F(DialogManagerTest, MessageBoxIsModalAndOwnedByTheDialog) {
    WindowView box, ownerDuringBox;
    int boxResult = 0;
    std::vector<Received> commandsDuringBox;
    procedure.onMessage = [&](HWND dialog, UINT message, WPARAM wParam) {
        if (message == WM_COMMAND && wParam == 20)
            boxResult = MessageBox(dialog, "Something to say.", "Panel", MB_ICONEXCLAMATION | MB_OK);
    };
    Run({[&](DialogManager& m) { m.Click(Dialog().id, 20); },
         [&](DialogManager& m) {
             box = *m.TopWindow(WindowKind::MessageBox);
             ownerDuringBox = Dialog();
             m.Click(ownerDuringBox.id, 22);  // the owner takes no input now
             m.Key(ownerDuringBox.id, DialogKey::Space);
             // CommandsAndTimers leaves out WM_SYSCOMMAND, so it wouldn't show this close; that
             // the dialog is still there in the last step does.
             m.SystemCommand(ownerDuringBox.id, SC_CLOSE);
         },
         [&](DialogManager& m) {
             // Copied while the box is still open, to show that the owner's input wasn't acted on
             // during that time.
             commandsDuringBox = CommandsAndTimers();
             m.Click(box.id, IDOK);
         },
         [&](DialogManager& m) {
             EXPECT_FALSE(m.TopWindow(WindowKind::MessageBox));
             EXPECT_TRUE(Dialog().enabled);
             Close(m);
         }});
    EXPECT_EQ(box.caption, "Panel");
    EXPECT_EQ(box.icon, platform::MessageIcon::Exclamation);
    // An assertion that stops the test, as the next line dereferences the control.
    ASSERT_NE(box.Control(IDOK), nullptr);
    EXPECT_EQ(box.Control(IDOK)->text, "OK");
    EXPECT_EQ(box.focusedControl, IDOK);
    EXPECT_EQ(box.owner, ownerDuringBox.id);
    bool showsText = false;
    // Looks for the text in any control, so the test doesn't depend on the id or position the box
    // gives it.
    for (const auto& control : box.controls)
        showsText |= control.text == "Something to say.";
    EXPECT_TRUE(showsText);
    EXPECT_FALSE(ownerDuringBox.enabled);
    EXPECT_EQ(commandsDuringBox, (std::vector<Received>{{WM_COMMAND, 20}}));
    EXPECT_EQ(boxResult, IDOK);
}

// A box with just an OK button has one answer, so Escape and the close command return IDOK as
// well. The result starts at 0 in each round, so a box that never returned can't pass for one that
// did.
TEST_F(DialogManagerTest, MessageBoxIsDismissedByEnterSpaceEscapeOrClose) {
    for (auto dismiss : {+[](DialogManager&m, int box) { m.Key(box, DialogKey::Enter); },
                         +[](DialogManager&m, int box) { m.Key(box, DialogKey::Space); },
                         +[](DialogManager&m, int box) { m.Key(box, DialogKey::Escape); },
                         +[](DialogManager&m, int box) { m.SystemCommand(box, SC_CLOSE); }}) {
        procedure = {};
        int result = 0;
        procedure.onMessage = [&](HWND dialog, UINT message, WPARAM wParam) {
            if (message == WM_COMMAND && wParam == 20) result = MessageBox(dialog, "x", "Panel", MB_OK);
        };
        Run({[&](DialogManager& m) { m.Click(Dialog().id, 20); },
             [&](DialogManager& m) { dismiss(m, m.TopWindow(WindowKind::MessageBox)->id); },
             [&](DialogManager& m) { Close(m); }});
        EXPECT_EQ(result, IDOK);
    }
}

// The hook changes the window within one command, and the next step sees the outcome in the
// dialog's view.
TEST_F(DialogManagerTest, TextEnabledStateAndCursorReachTheFrontEnd) {
    WindowView after;
    procedure.onMessage = [&](HWND dialog, UINT message, WPARAM wParam) {
        if (message != WM_COMMAND || wParam != 20) return;
        SetDlgItemText(dialog, 23, "Done");
        EnableWindow(GetDlgItem(dialog, 21), TRUE);
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        // ShowCursor returns the new display count: up from 0 to 1, then back to 0. The cursor is
        // visible at both counts, so these calls add no entry to the cursor changes checked below.
        EXPECT_EQ(ShowCursor(TRUE), 1);
        EXPECT_EQ(ShowCursor(FALSE), 0);
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    };
    Run({[&](DialogManager& m) { m.Click(Dialog().id, 20); },
         [&](DialogManager& m) {
             after = Dialog();
             Close(m);
         }});
    EXPECT_EQ(after.Control(23)->text, "Done");
    EXPECT_TRUE(after.Control(21)->enabled);
    using platform::CursorShape;
    EXPECT_EQ(run->FrontEnd().CursorChanges(),
              (std::vector<std::pair<CursorShape, bool>>{{CursorShape::Wait, true}, {CursorShape::Arrow, true}}));
    EXPECT_EQ(DialogManager::Current().CursorDisplayCount(), 0);
}

// With no steps there is nothing left to close the dialog, so the loop throws instead of waiting
// forever. Run has stored the HeadlessRun before opening the dialog, so its manager is still
// current afterwards and can show that the window was removed during unwinding.
TEST_F(DialogManagerTest, AScriptThatEndsWhileTheDialogWaitsIsAnError) {
    EXPECT_THROW(Run({}), HeadlessFrontEnd::ScriptEnded);
    EXPECT_TRUE(DialogManager::Current().Windows().empty());
}

}  // namespace
