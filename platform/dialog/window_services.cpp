// The Windows window, dialog, timer and cursor services, on the current
// dialog manager: Windows' types and conventions (BOOL, null strings) are
// turned into the manager's here and nowhere else.
#include <string_view>

#include "platform/dialog/cursors.h"
#include "platform/dialog/dialog_manager.h"
#include "platform/winapi.h"

namespace {

platform::DialogManager& Manager() {
    return platform::DialogManager::Current();
}

std::string_view TextOf(LPCSTR text) {
    return text ? std::string_view(text) : std::string_view();
}

BOOL BoolOf(bool value) {
    return value ? TRUE : FALSE;
}

}  // namespace

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc) {
    if (!instance || !instance->resources) return -1;
    return Manager().RunDialog(*instance->resources, templateName, owner, dialogProc);
}

void EndDialog(HWND dialog, int result) {
    Manager().EndDialog(dialog, result);
}

HWND GetDlgItem(HWND dialog, int controlId) {
    return Manager().ControlOf(dialog, controlId);
}

void SetDlgItemText(HWND dialog, int controlId, LPCSTR text) {
    Manager().SetControlText(dialog, controlId, TextOf(text));
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // A box without a caption of its own is titled as Windows titles it.
    return Manager().RunMessageBox(owner, TextOf(text), caption ? caption : "Error", type);
}

BOOL EnableWindow(HWND window, BOOL enable) {
    return BoolOf(Manager().Enable(window, enable != FALSE));
}

HWND SetFocus(HWND window) {
    return Manager().Focus(window);
}

UINT SetTimer(HWND window, UINT timerId, UINT milliseconds, TIMERPROC callback) {
    return Manager().StartTimer(window, timerId, std::chrono::milliseconds(milliseconds), callback) ? timerId : 0;
}

BOOL KillTimer(HWND window, UINT timerId) {
    return BoolOf(Manager().StopTimer(window, timerId));
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR cursorName) {
    // Only the system's own cursors exist; a module has none of its own.
    return instance ? nullptr : platform::SystemCursor(cursorName);
}

HCURSOR SetCursor(HCURSOR cursor) {
    return Manager().SetCursor(cursor);
}

int ShowCursor(BOOL show) {
    return Manager().ShowCursor(show != FALSE);
}

// One flat address space and one copy of the data: the procedure itself serves.
FARPROC MakeProcInstance(FARPROC procedure, HINSTANCE) {
    return procedure;
}

void FreeProcInstance(FARPROC) {}
