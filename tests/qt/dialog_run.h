// Runs the "Timbrola" dialog template on the real dialog manager and the
// real Qt front end, with a dialog procedure of the test's own that records
// what reaches it, and a script of user steps.
#pragma once

#include <functional>
#include <vector>

#include "platform/winapi.h"
#include "tests/qt/scripted_front_end.h"

// What the test's dialog procedure saw, and what it does on two messages.
struct ProcedureLog {
    HWND dialog = nullptr;
    std::vector<WPARAM> commands;        // wParam of each WM_COMMAND
    std::vector<WPARAM> systemCommands;  // wParam of each WM_SYSCOMMAND
    std::function<void(HWND)> onInit;    // on WM_INITDIALOG
    std::function<void(HWND)> onTimer;   // on WM_TIMER
    bool endsOnClose = true;             // SC_CLOSE ends the dialog with 0
};

// DialogBox's result; -2 (with a test failure) when the script got stuck.
// The procedure handles the play ids 10 to 12 and SC_CLOSE (ending with 0)
// and nothing else, as the application's does; or without SC_CLOSE.
int RunTestDialog(ProcedureLog& log, std::vector<ScriptedFrontEnd::Step> steps,
                  const std::function<void(ScriptedFrontEnd&)>& prepare = {});

// Runs body (which runs a modal dialog) with a scripted Qt front end
// installed; prepare may set its hooks first. body's result; -2 (with a
// test failure) when the script got stuck.
int RunScripted(std::vector<ScriptedFrontEnd::Step> steps, const std::function<void(ScriptedFrontEnd&)>& prepare,
                const std::function<int()>& body);

// Runs the real application (WinMain and its dialog procedure) the same way;
// WinMain's result.
int RunApplication(std::vector<ScriptedFrontEnd::Step> steps,
                   const std::function<void(ScriptedFrontEnd&)>& prepare = {});
