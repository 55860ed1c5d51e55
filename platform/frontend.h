// What a front end sees of the dialog manager's windows, and the interface
// through which the dialog manager tells a front end what to show.
// A front end shows this state and feeds input back through the entry
// points of DialogManager; it knows nothing of the application.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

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

    const ControlView* Control(int controlId) const;
    // True when the focused control is one the user can operate.
    bool FocusVisible() const;
};

enum class CursorShape { None, Arrow, Wait };  // None: SetCursor(NULL), no pointer

// Keys of the dialog keyboard interface.
enum class DialogKey { Tab, ShiftTab, Space, Enter, Escape, AltF4 };

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // A window was created; it is not shown yet.
    virtual void WindowCreated(const WindowView& window) = 0;
    // The window is to be shown; once its first frame is on screen the
    // front end calls DialogManager::Painted.
    virtual void WindowShown(const WindowView& window) = 0;
    // Text, enabled state, focus or minimised state changed.
    virtual void WindowChanged(const WindowView& window) = 0;
    virtual void WindowDestroyed(WindowId window) = 0;
    // The pointer shape over the program's windows; hidden while !visible.
    // Must reach the screen at once: the caller may block right after.
    virtual void CursorChanged(CursorShape shape, bool visible) = 0;
    // Waits up to timeout (for ever when empty) for input and delivers
    // whatever arrived through the DialogManager entry points.
    virtual void WaitForInput(std::optional<std::chrono::milliseconds> timeout) = 0;
    // A warning or the default sound that no sound device could play: the
    // front end's own bell, where it has one (a terminal over ssh does).
    virtual void RingBell() {}
};

}  // namespace platform
