// The toolkit-free dialog manager: windows made from dialog templates, their
// controls' text, enabled state and focus, the cursor, timers, one message
// queue, and the modal loops of DialogBox and MessageBox. The Windows
// services of platform/winapi.h are thin calls into the one instance.
//
// Message order follows a Windows dialog: input and posted messages first;
// a WM_TIMER only when nothing else is waiting and only for a window whose
// first frame has been painted.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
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
    // A key of the dialog keyboard interface, typed into the window.
    void Key(WindowId window, DialogKey key);
    // A system command (SC_CLOSE, SC_MINIMIZE, SC_RESTORE) from the frame.
    void SystemCommand(WindowId window, WPARAM command);
    // The window's first frame has reached the screen; its timers may fire.
    void Painted(WindowId window);

    // --- What a user would see ---

    // Every open window, oldest first.
    std::vector<WindowView> Windows() const;
    std::optional<WindowView> Window(WindowId window) const;
    // The newest open window of that kind.
    std::optional<WindowView> TopWindow(WindowKind kind) const;
    CursorShape Cursor() const { return cursorShape_; }
    // The cursor shows while this is 0 or more.
    int CursorDisplayCount() const { return cursorDisplayCount_; }

    // --- The services behind platform/winapi.h ---

    int RunDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc);
    void EndDialog(HWND dialog, int result);
    HWND GetDlgItem(HWND dialog, int controlId) const;
    void SetDlgItemText(HWND dialog, int controlId, LPCSTR text);
    int RunMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    BOOL EnableWindow(HWND window, BOOL enable);
    HWND SetFocus(HWND window);
    UINT SetTimer(HWND window, UINT timerId, UINT milliseconds, TIMERPROC callback);
    BOOL KillTimer(HWND window, UINT timerId);
    HCURSOR SetCursor(HCURSOR cursor);
    int ShowCursor(BOOL show);
    // For a sound no device could play.
    void RingBell();

private:
    using Clock = std::chrono::steady_clock;

    struct TopLevel {
        WindowView view;
        std::vector<HWND> controlHandles;  // parallel to view.controls
        FARPROC procedure = nullptr;       // nullptr for a message box
        bool painted = false;
        bool ended = false;
        int result = 0;
    };
    struct ControlRef {
        WindowId window;
        std::size_t index;
    };
    struct Timer {
        WindowId window;
        UINT id;
        TIMERPROC callback;
        std::chrono::milliseconds period;
        Clock::time_point due;
    };
    struct Message {
        WindowId window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    DialogManager() = default;

    HWND NewHandle();
    TopLevel* Find(WindowId id);
    const TopLevel* Find(WindowId id) const;
    TopLevel* FindDialog(HWND dialog);
    WindowId Create(WindowView view, FARPROC procedure);
    void Destroy(WindowId id);
    void Changed(const TopLevel& window);

    void RunModalLoop(WindowId id);
    void DispatchNext();
    std::optional<Clock::time_point> NextPaintedTimerDue() const;
    void Dispatch(const Message& message);
    void DefaultSystemCommand(TopLevel& window, WPARAM command);
    void Press(TopLevel& window, const ControlView& control);
    void MoveFocus(TopLevel& window, int step);
    void Post(WindowId window, UINT message, WPARAM wParam, LPARAM lParam);

    FrontEnd* frontEnd_ = nullptr;
    std::map<WindowId, TopLevel> windows_;  // ordered by id: oldest first
    std::map<HWND, ControlRef> controls_;
    std::deque<Message> queue_;
    std::vector<Timer> timers_;
    uintptr_t nextHandle_ = 1;
    CursorShape cursorShape_ = CursorShape::Arrow;
    int cursorDisplayCount_ = 0;
};

}  // namespace platform
