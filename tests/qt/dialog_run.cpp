// Wires a scripted Qt front end into the dialog manager for one run.
#include "tests/qt/dialog_run.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/dialog/dialog_manager.h"
#include "platform/dialog/dialog_session.h"
#include "platform/dialog/timer_clock.h"
#include "platform/qt/qt_front_end.h"
#include "platform/resources.h"

namespace {

// A dialog procedure gets no pointer of the caller's, so the log reaches it through this variable.
// It is set only while RunTestDialog runs, which allows one such dialog at a time.
ProcedureLog* currentLog = nullptr;

BOOL TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    ProcedureLog& log = *currentLog;
    switch (message) {
    case WM_INITDIALOG:
        log.dialog = dialog;
        if (log.onInit) log.onInit(dialog);
        return TRUE;
    case WM_TIMER:
        if (log.onTimer) log.onTimer(dialog);
        return TRUE;
    case WM_COMMAND:
        log.commands.push_back(wParam);
        // Every command is recorded, handled or not: 11 gives TRUE, while IDCANCEL is logged and
        // gives FALSE.
        return wParam >= 10 && wParam <= 12 ? TRUE : FALSE;
    case WM_SYSCOMMAND:
        log.systemCommands.push_back(wParam);
        // FALSE leaves the command to the dialog manager's default handling. Minimise and restore
        // go this way, and so does close when endsOnClose is off.
        if (wParam != SC_CLOSE || !log.endsOnClose) return FALSE;
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int RunScripted(std::vector<ScriptedFrontEnd::Step> steps, const std::function<void(ScriptedFrontEnd&)>& prepare,
                const std::function<int()>& body) {
    // Declared ahead of the front end so that they outlive it: QApplication keeps referring to
    // argc and argv.
    int argc = 1;
    char name[] = "timbrola-test";
    char* argv[] = {name, nullptr};
    platform::ManualClock clock;
    platform::DialogManager manager(clock);
    const std::unique_ptr<platform::FrontEnd> qt = platform::OpenQtFrontEnd(argc, argv, manager).frontEnd;
    if (!qt) {
        ADD_FAILURE() << "no Qt front end";
        return -2;
    }
    ScriptedFrontEnd scripted(*qt, clock, std::move(steps));
    if (prepare) prepare(scripted);
    // Declared last, so it ends first, while the manager and the front end it refers to still
    // exist.
    const platform::DialogSession session(manager, scripted);
    // A stuck script throws out of the modal loop inside body; catching it here turns it into a
    // test failure and the result -2.
    try {
        return body();
    } catch (const ScriptedFrontEnd::Stuck& stuck) {
        ADD_FAILURE() << stuck.what();
    }
    return -2;
}

int RunTestDialog(ProcedureLog& log, std::vector<ScriptedFrontEnd::Step> steps,
                  const std::function<void(ScriptedFrontEnd&)>& prepare) {
    currentLog = &log;
    ModuleInstance instance{&ApplicationResources};
    const int result = RunScripted(std::move(steps), prepare,
                                   [&] { return DialogBox(&instance, "Timbrola", nullptr, TestDialogProc); });
    currentLog = nullptr;
    return result;
}
