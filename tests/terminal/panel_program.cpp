// A program of the tests' own on the terminal front end: a dialog with
// three buttons and a status line that names the last command it got.
// "Box" shows a message box with a long text, "Wait" holds the hourglass
// with the loop blocked until a file "release" appears in the working
// directory, with "Box" greyed out meanwhile, "Fail" throws out of the
// dialog procedure (the program then ends in std::terminate).
//   terminal_panel [--overflow]
// With --overflow it takes the terminal and then overflows its stack, as
// runaway recursion would, instead of showing the dialog.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/dialog/dialog_manager.h"
#include "platform/dialog/dialog_session.h"
#include "platform/resources.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/winapi.h"
#include "tests/support/wait_until.h"

namespace {

constexpr int BoxButton = 20, WaitButton = 21, FailButton = 22, StatusText = 23;
constexpr uint32_t Button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DialogItemTemplate PanelItems[] = {
    {BoxButton, "BUTTON", "Box", 8, 8, 48, 16, Button},
    {WaitButton, "BUTTON", "Wait", 64, 8, 48, 16, Button},
    {FailButton, "BUTTON", "Fail", 120, 8, 48, 16, Button},
    {StatusText, "STATIC", "Ready", 8, 32, 160, 8, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
};
constexpr DialogTemplate Panel = {
    "PANEL", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, 0, 176, 48, "Panel", 4, PanelItems};
constexpr const DialogTemplate* PanelDialogs[] = {&Panel};
const ModuleResources PanelResources = {1, PanelDialogs};

constexpr const char* LongText =
    "This box says a good deal more than fits on one line, so its text is wrapped between words.";

// Names the command on the status line, then does what its button says.
void RunCommand(HWND dialog, WPARAM command) {
    SetDlgItemText(dialog, StatusText, ("command " + std::to_string(command)).c_str());
    if (command == BoxButton) MessageBox(dialog, LongText, "Panel", MB_ICONEXCLAMATION | MB_OK);
    if (command == WaitButton) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        EnableWindow(GetDlgItem(dialog, BoxButton), FALSE);
        WaitUntil([] { return std::filesystem::exists("release"); });
        EnableWindow(GetDlgItem(dialog, BoxButton), TRUE);
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    if (command == FailButton) throw std::runtime_error("the panel failed on purpose");
}

BOOL PanelProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) {
        RunCommand(dialog, wParam);
        return TRUE;
    }
    // Close ends the panel; Minimize and Restore are the dialog manager's.
    if (message == WM_SYSCOMMAND && wParam == SC_CLOSE) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

volatile bool deepEnough = false;  // never set: the recursion only ends in the fault

int Deeper(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (deepEnough) return frame[0];
    return Deeper(depth + 1) + frame[0];
}

}  // namespace

int main(int argc, char** argv) {
    platform::DialogManager manager;
    const std::unique_ptr<platform::FrontEnd> frontEnd = platform::OpenTerminalFrontEnd(manager).frontEnd;
    if (!frontEnd) {
        std::fprintf(stderr, "panel: standard input and output are not a terminal\n");
        return 1;
    }
    if (argc > 1 && std::string_view(argv[1]) == "--overflow") return Deeper(0);
    const platform::DialogSession session(manager, *frontEnd);
    ModuleInstance module{&PanelResources};
    DialogBox(&module, "Panel", nullptr, PanelProc);
    return 0;
}
