// The toolkit-free dialog manager: windows made from dialog templates, their
// controls' text, enabled state and focus, the cursor, timers, one message
// queue, and the modal loops of DialogBox and MessageBox. The Windows
// services of platform/winapi.h are thin calls into the current manager,
// which speak the layer's own types here.
//
// Message order follows a Windows dialog: input and posted messages first;
// a WM_TIMER only when nothing else is waiting and only for a window whose
// first frame has been painted.
//
// The program is ready the first time a modal loop is about to wait for
// input with its window's first frame painted, nothing queued and no timer
// due; a timer due later does not hold it back, nor does the cursor's shape.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dialog/timer_clock.h"
#include "platform/frontend.h"
#include "platform/resources.h"
#include "platform/winapi.h"

namespace platform {

class DialogManager final : public DialogInput {
public:
    // Timers run on clock, which must outlive the manager.
    explicit DialogManager(const TimerClock& clock = SteadyTimerClock());
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // The manager the Windows services act on: the one a DialogSession has
    // made current, else one that has no front end and so shows nothing.
    [[nodiscard]] static DialogManager& Current();

    // --- Input, from a front end (or a headless test) ---

    void Click(WindowId window, int controlId) override;
    void QueuedClick(WindowId window, int controlId) override;
    void Key(WindowId window, DialogKey key) override;
    void SystemCommand(WindowId window, WPARAM command) override;
    void Painted(WindowId window) override;

    // --- What a user would see ---

    [[nodiscard]] std::vector<WindowView> Windows() const override;
    [[nodiscard]] std::optional<WindowView> Window(WindowId window) const override;
    // The newest open window of that kind.
    [[nodiscard]] std::optional<WindowView> TopWindow(WindowKind kind) const;
    [[nodiscard]] CursorShape Cursor() const { return cursorShape_; }
    // The cursor shows while this is 0 or more.
    [[nodiscard]] int CursorDisplayCount() const { return cursorDisplayCount_; }

    // --- The services behind platform/winapi.h ---

    // -1 when there is no front end or no such template.
    [[nodiscard]] int RunDialog(const ModuleResources& resources, const char* templateName, HWND owner,
                                FARPROC dialogProc);
    void EndDialog(HWND dialog, int result);
    // nullptr when the dialog has no such control.
    [[nodiscard]] HWND ControlOf(HWND dialog, int controlId) const;
    void SetControlText(HWND dialog, int controlId, std::string_view text);
    // The id of the button that dismissed the box; 0 when there is no front end.
    [[nodiscard]] int RunMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type);
    // Whether the window was disabled before; false for no such window too.
    bool Enable(HWND window, bool enable);
    // The control that had the focus in that dialog; nullptr for none.
    HWND Focus(HWND control);
    // False when there is no such dialog or the id is 0.
    bool StartTimer(HWND dialog, UINT timerId, std::chrono::milliseconds period, TIMERPROC callback);
    // False when there was no such timer.
    bool StopTimer(HWND dialog, UINT timerId);
    // The cursor shown before.
    HCURSOR SetCursor(HCURSOR cursor);
    // The display count after the change.
    int ShowCursor(bool show);
    // For a sound no device could play.
    void RingBell();

    // --- Readiness ---

    // Runs action once, on the thread of the modal loop, when the program is
    // ready (see above), or at the next such wait once it is. The ready frame
    // goes to the screen first: the front end is handed a wait that ends at
    // once, and the input it brings is dispatched after the action.
    void WhenReady(std::function<void()> action);

private:
    friend class DialogSession;
    using Clock = TimerClock;

    struct TopLevel {
        WindowView view;
        std::vector<HWND> controlHandles;  // parallel to view.controls
        // Parallel to view.controls: whether the user could operate the
        // control all the while since the loop last took input.
        std::vector<bool> operableSinceWait;
        FARPROC procedure = nullptr;  // a message box's is the layer's own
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

    HWND NewHandle();
    TopLevel* Find(WindowId id);
    const TopLevel* Find(WindowId id) const;
    TopLevel* FindDialog(HWND dialog);
    WindowId Create(WindowView view, FARPROC procedure);
    void Destroy(WindowId id);
    void Changed(TopLevel& window);
    // The loop has just stopped taking input: what can be operated now is
    // what the user has to go on until it waits again.
    void TookInput();

    // Makes the window, runs it modally over its owner and returns its
    // result (-1 when it is gone without one); the window goes with the loop.
    int RunModal(WindowView view, HWND owner, FARPROC procedure);
    void RunModalLoop(WindowId id);
    void DispatchNext(WindowId loopWindow);
    // Shows the ready frame and runs the actions waiting for it; false when
    // there are none or the loop's window has not been painted yet.
    bool RunReadyActions(WindowId loopWindow);
    std::optional<Clock::time_point> NextPaintedTimerDue() const;
    void Dispatch(const Message& message);
    void DefaultSystemCommand(TopLevel& window, WPARAM command);
    void Press(TopLevel& window, const ControlView& control);
    void MoveFocus(TopLevel& window, int step);
    void MoveFocusInGroup(TopLevel& window, int step);
    void Post(WindowId window, UINT message, WPARAM wParam, LPARAM lParam);

    // The manager of the innermost DialogSession; nullptr outside every session.
    static DialogManager* current_;

    const TimerClock& clock_;
    FrontEnd* frontEnd_ = nullptr;
    std::map<WindowId, TopLevel> windows_;  // ordered by id: oldest first
    std::map<HWND, ControlRef> controls_;
    std::deque<Message> queue_;
    std::vector<Timer> timers_;
    uintptr_t nextHandle_ = 1;
    CursorShape cursorShape_ = CursorShape::Arrow;
    int cursorDisplayCount_ = 0;
    std::vector<std::function<void()>> whenReady_;
};

}  // namespace platform
