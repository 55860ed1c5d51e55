// The toolkit-free dialog manager: windows made from dialog templates, their
// controls' text, enabled state and focus, the cursor, timers, one message
// queue, and the modal loops of DialogBox and MessageBox. The Windows
// services of platform/winapi.h are thin calls into the one instance.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/resources.h"
#include "platform/winapi.h"

namespace platform {

class DialogManager {
public:
    // The instance the Windows services use.
    static DialogManager& Instance();

    // The front end that shows the windows; must outlive every modal loop.
    void SetFrontEnd(FrontEnd* frontEnd);

    // --- Input, called by a front end (or a headless test) ---

    // A click on a control: moves the focus to it and presses it, if the
    // control and its window are enabled; otherwise ignored.
    void Click(WindowId window, int controlId);
    // A key of the dialog keyboard interface, for the window with the focus.
    void Key(WindowId window, DialogKey key);
    // A system command (SC_CLOSE, SC_MINIMIZE, SC_RESTORE) from the frame.
    void SystemCommand(WindowId window, WPARAM command);
    // The window's first frame has reached the screen.
    void Painted(WindowId window);

    // --- What a user would see ---

    // Every open window, oldest first.
    std::vector<WindowView> Windows() const;
    std::optional<WindowView> Window(WindowId window) const;
    // The newest open window of that kind.
    std::optional<WindowView> TopWindow(WindowKind kind) const;
    CursorShape Cursor() const { return cursorShape_; }
    int CursorDisplayCount() const { return cursorDisplayCount_; }

    // --- The services behind platform/winapi.h ---

    int RunDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc);
    void EndDialog(HWND dialog, int result);
    HWND GetDlgItem(HWND dialog, int controlId) const;
    bool SetDlgItemText(HWND dialog, int controlId, LPCSTR text);
    int RunMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    BOOL EnableWindow(HWND window, BOOL enable);
    HWND SetFocus(HWND window);
    UINT SetTimer(HWND window, UINT timerId, UINT milliseconds);
    BOOL KillTimer(HWND window, UINT timerId);
    HCURSOR SetCursor(HCURSOR cursor);
    int ShowCursor(BOOL show);

private:
    using Clock = std::chrono::steady_clock;

    struct Control {
        HWND handle = nullptr;
        ControlView view;
    };
    struct Window {
        HWND handle = nullptr;
        WindowView view;
        std::vector<Control> controls;
        FARPROC procedure = nullptr;  // nullptr for a message box
        bool painted = false;
        bool ended = false;
        int result = 0;
    };
    struct Timer {
        HWND window = nullptr;
        UINT id = 0;
        std::chrono::milliseconds period{0};
        Clock::time_point due;
    };
    struct Message {
        HWND window = nullptr;
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };

    DialogManager() = default;

    HWND NewHandle();
    Window* FindWindow(HWND handle);
    const Window* FindWindow(HWND handle) const;
    Window* FindWindow(WindowId id);
    Window* OwnerOfControl(HWND control, Control** found);
    Window& CreateWindow(WindowView view, std::vector<ControlView> controls, FARPROC procedure);
    void DestroyWindow(HWND handle);
    void Changed(const Window& window);

    void RunModalLoop(Window& window);
    bool DispatchNext();
    std::optional<Clock::time_point> NextTimerDue() const;
    void Dispatch(const Message& message);
    BOOL Send(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
    void DefaultSystemCommand(Window& window, WPARAM command);
    void Press(Window& window, const ControlView& control);
    void MoveFocus(Window& window, int step);

    FrontEnd* frontEnd_ = nullptr;
    std::map<HWND, Window> windows_;
    std::vector<HWND> windowOrder_;
    std::deque<Message> queue_;
    std::vector<Timer> timers_;
    uintptr_t nextHandle_ = 1;
    CursorShape cursorShape_ = CursorShape::Arrow;
    int cursorDisplayCount_ = 0;
};

}  // namespace platform
