// The Windows services the application calls, provided by our own layer:
// window and dialog services, cursors, timers, message boxes and sound.
// Types keep the names and widths the application was written against;
// the numeric values of messages and flags are the documented ones.
#pragma once

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using WORD = uint16_t;
using DWORD = uint32_t;
using WPARAM = UINT;
using LPARAM = int32_t;
using LPCSTR = const char*;
using LPSTR = char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct WindowHandle;
struct ModuleInstance;
struct CursorHandle;
using HWND = WindowHandle*;           // a dialog or one of its controls
using HINSTANCE = ModuleInstance*;    // the running program and its resources
using HCURSOR = const CursorHandle*;  // a system cursor shape

// The shape of a dialog procedure; also what a procedure-instance address is.
using FARPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

// Messages.
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;

// System commands (wParam of WM_SYSCOMMAND).
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// Commands sent by the dialog keyboard interface.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Button notification carried in the high word of a WM_COMMAND lParam.
inline constexpr WORD BN_CLICKED = 0;

// Window and control styles.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD BS_PUSHBUTTON = 0x00000000;
inline constexpr DWORD SS_LEFT = 0x00000000;

// A 16-bit coordinate that lets the window manager place the window.
inline constexpr int16_t CW_USEDEFAULT = static_cast<int16_t>(0x8000);

// Message box types and results.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;

// Show state handed to WinMain.
inline constexpr int SW_SHOWNORMAL = 1;

// Flags of sndPlaySound.
inline constexpr UINT SND_SYNC = 0x0000;
inline constexpr UINT SND_NODEFAULT = 0x0002;

// System cursor identifiers, used as resource names.
#define MAKEINTRESOURCE(id) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(id))))
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_WAIT MAKEINTRESOURCE(32514)

// Results that are the point of a call are [[nodiscard]]; the others
// (DialogBox's, SetFocus's, sndPlaySound's, ...) a caller may ignore, and
// the application does.

// Dialogs.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc);
void EndDialog(HWND dialog, int result);
[[nodiscard]] HWND GetDlgItem(HWND dialog, int controlId);
void SetDlgItemText(HWND dialog, int controlId, LPCSTR text);
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Windows.
BOOL EnableWindow(HWND window, BOOL enable);
HWND SetFocus(HWND window);

// Timers.
UINT SetTimer(HWND window, UINT timerId, UINT milliseconds, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT timerId);

// Cursors.
[[nodiscard]] HCURSOR LoadCursor(HINSTANCE instance, LPCSTR cursorName);
HCURSOR SetCursor(HCURSOR cursor);
int ShowCursor(BOOL show);

// Procedure-instance addresses.
[[nodiscard]] FARPROC MakeProcInstance(FARPROC procedure, HINSTANCE instance);
void FreeProcInstance(FARPROC procedure);

// Sound.
BOOL MessageBeep(UINT type);
BOOL sndPlaySound(LPCSTR fileName, UINT flags);

// The application's entry, called by the layer's start-up code.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState);
