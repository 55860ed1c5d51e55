// The Windows window, dialog, timer and cursor services, on the dialog manager.
#include "platform/dialog/cursors.h"
#include "platform/dialog/dialog_manager.h"
#include "platform/winapi.h"

using platform::DialogManager;

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc) {
    return DialogManager::Instance().RunDialog(instance, templateName, owner, dialogProc);
}

void EndDialog(HWND dialog, int result) {
    DialogManager::Instance().EndDialog(dialog, result);
}

HWND GetDlgItem(HWND dialog, int controlId) {
    return DialogManager::Instance().GetDlgItem(dialog, controlId);
}

void SetDlgItemText(HWND dialog, int controlId, LPCSTR text) {
    DialogManager::Instance().SetDlgItemText(dialog, controlId, text);
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return DialogManager::Instance().RunMessageBox(owner, text, caption, type);
}

BOOL EnableWindow(HWND window, BOOL enable) {
    return DialogManager::Instance().EnableWindow(window, enable);
}

HWND SetFocus(HWND window) {
    return DialogManager::Instance().SetFocus(window);
}

UINT SetTimer(HWND window, UINT timerId, UINT milliseconds, TIMERPROC callback) {
    return DialogManager::Instance().SetTimer(window, timerId, milliseconds, callback);
}

BOOL KillTimer(HWND window, UINT timerId) {
    return DialogManager::Instance().KillTimer(window, timerId);
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR cursorName) {
    // Only the system's own cursors exist; a module has none of its own.
    return instance ? nullptr : platform::SystemCursor(cursorName);
}

HCURSOR SetCursor(HCURSOR cursor) {
    return DialogManager::Instance().SetCursor(cursor);
}

int ShowCursor(BOOL show) {
    return DialogManager::Instance().ShowCursor(show);
}

// One flat address space and one copy of the data: the procedure itself serves.
FARPROC MakeProcInstance(FARPROC procedure, HINSTANCE) {
    return procedure;
}

void FreeProcInstance(FARPROC) {}
