// What a front end sees of the dialog manager's windows, the interface
// through which the dialog manager tells a front end what to show, and the
// one through which a front end feeds input back. A front end is handed the
// latter when it is made; it knows nothing of the application.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/winapi.h"

namespace platform {

using WindowId = int;  // stable for the life of a window; never reused in a run

enum class ControlKind { PushButton, StaticText };

// One control as the user sees it. Geometry is in dialog units.
struct ControlView {
    int id = 0;
    ControlKind kind = ControlKind::StaticText;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
    // Starts a group: the arrow keys move the focus among the controls from
    // here to the next control that starts one (the first control starts
    // the first group).
    bool groupStart = false;
};

enum class WindowKind { Dialog, MessageBox };
enum class MessageIcon { None, Exclamation };

// One top-level window: a dialog, or a message box owned by one.
// Geometry is in dialog units; a message box is sized by its front end.
struct WindowView {
    WindowId id = 0;
    WindowKind kind = WindowKind::Dialog;
    std::optional<WindowId> owner;  // the window a message box belongs to
    std::string caption;
    bool placedByWindowManager = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool hasSystemMenu = false;
    bool hasMinimizeBox = false;
    bool hasMaximizeBox = false;
    bool resizable = false;
    bool minimized = false;
    bool enabled = true;  // false while a modal box it owns is up
    MessageIcon icon = MessageIcon::None;
    std::vector<ControlView> controls;  // in template order
    int focusedControl = 0;             // control id with the keyboard focus; 0 for none
    int defaultButton = 0;              // push button Enter presses when none has the focus; 0 for none

    [[nodiscard]] const ControlView* Control(int controlId) const;
    // True when the focused control is one the user can operate.
    [[nodiscard]] bool FocusVisible() const;
};

enum class CursorShape { None, Arrow, Wait };  // None: SetCursor(NULL), no pointer

// Keys of the dialog keyboard interface.
enum class DialogKey { Tab, ShiftTab, Space, Enter, Escape, AltF4, Left, Right, Up, Down };

// The dialog manager as a front end feeds it: what the user did, and the
// windows as they are now.
class DialogInput {
public:
    // A click on a control, made while the loop waited for input: moves the
    // focus to it and presses it, if the control and its window are
    // enabled; otherwise ignored.
    virtual void Click(WindowId window, int controlId) = 0;
    // A click made while the loop was blocked and read only now: pressed
    // only if the control could also be operated all the while since the
    // loop last took input, as what the user saw is what counts.
    virtual void QueuedClick(WindowId window, int controlId) = 0;
    // A key of the dialog keyboard interface, typed into the window; judged
    // when it is delivered, as keys typed ahead are.
    virtual void Key(WindowId window, DialogKey key) = 0;
    // A system command (SC_CLOSE, SC_MINIMIZE, SC_RESTORE) from the frame.
    virtual void SystemCommand(WindowId window, WPARAM command) = 0;
    // The window's first frame has reached the screen; its timers may fire.
    virtual void Painted(WindowId window) = 0;

    // Every open window, oldest first.
    [[nodiscard]] virtual std::vector<WindowView> Windows() const = 0;
    [[nodiscard]] virtual std::optional<WindowView> Window(WindowId window) const = 0;

protected:
    ~DialogInput() = default;
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // A window was created; it is not shown yet.
    virtual void WindowCreated(const WindowView&) {}
    // Show the window now; once its first frame is on screen the front end
    // calls DialogInput::Painted.
    virtual void ShowWindow(const WindowView& window) = 0;
    // Text, enabled state, focus or minimised state changed.
    virtual void WindowChanged(const WindowView&) {}
    virtual void WindowDestroyed(WindowId window) = 0;
    // The pointer shape over the program's windows; hidden while !visible.
    // Must reach the screen at once: the caller may block right after.
    virtual void CursorChanged(CursorShape shape, bool visible) = 0;
    // Waits up to timeout (for ever when empty) for input and delivers
    // whatever arrived through the DialogInput it was handed.
    virtual void WaitForInput(std::optional<std::chrono::milliseconds> timeout) = 0;
    // A warning or the default sound that no sound device could play: the
    // front end's own bell, where it has one (a terminal over ssh does).
    virtual void RingBell() {}
};

}  // namespace platform
