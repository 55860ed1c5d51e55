// The front end: keeps the screen in step with the dialog manager's windows
// and turns terminal input into the manager's entry points.
#include "platform/terminal/terminal_front_end.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/terminal/cell_layout.h"
#include "platform/terminal/key_input.h"
#include "platform/terminal/screen_painter.h"
#include "platform/terminal/terminal_session.h"

namespace platform {
namespace {

using terminal::Hit;
using terminal::InputEvent;

// Window contents are not cached here: shown_ holds only ids, and each redraw asks the manager for
// the current views, lays them out and paints them all. The layout kept from that draw then
// answers the hit tests, so a click is matched against what is on the screen.
class TerminalFrontEnd final : public FrontEnd {
public:
    // The theme is made for an open screen. Members are initialised in the order they are
    // declared, so session_ has to stay declared before theme_.
    TerminalFrontEnd(std::unique_ptr<terminal::TerminalSession> session, DialogInput& dialogs)
        : session_(std::move(session)), dialogs_(dialogs), theme_(terminal::MakeTheme()) {}

    // The id must be in shown_ before the redraw, which skips windows not listed there. Painted is
    // not called from here but left to the next wait.
    void ShowWindow(const WindowView& window) override {
        shown_.push_back(window.id);
        unpainted_.push_back(window.id);
        Redraw();
    }

    void WindowChanged(const WindowView& window) override {
        if (IsShown(window.id)) Redraw();
    }

    // A press still waiting for its release is forgotten with its window; one on another window
    // stays valid.
    void WindowDestroyed(WindowId window) override {
        std::erase(shown_, window);
        std::erase(unpainted_, window);
        if (pressed_ && pressed_->window == window) pressed_.reset();
        Redraw();
    }

    // A Wait cursor that is hidden doesn't count as busy. The flag is set before the redraw, which
    // paints the mark from it.
    void CursorChanged(CursorShape shape, bool visible) override {
        busy_ = shape == CursorShape::Wait && visible;
        Redraw();
        session_->ShowPointer(shape, visible);
    }

    void RingBell() override { session_->RingBell(); }

    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override {
        // While the windows don't fit, the ids stay listed and input is still read, so a resize
        // can get through; Painted follows at a later wait. The list is emptied before the calls,
        // so a window shown or destroyed during one changes the member, not the list being walked.
        if (!unpainted_.empty() && layout_.fits) {
            // Drawn and refreshed when shown: now its timers may fire.
            for (WindowId id : std::exchange(unpainted_, {}))
                dialogs_.Painted(id);
            return;
        }
        // What is there already was typed or clicked while the loop was blocked;
        // a hung-up terminal ends the reading at once, as it has nothing more.
        bool queued = false;
        while (true) {
            const InputEvent event = session_->ReadInput(std::chrono::milliseconds(0));
            if (event.kind == InputEvent::Kind::None) break;
            Deliver(event, ClickTime::WhileBlocked);
            queued = true;
            if (event.kind == InputEvent::Kind::Hangup) return;
        }
        // Blocks only when the polling delivered nothing; otherwise control goes back to the
        // caller, which can act on that input before it waits again.
        if (!queued) Deliver(session_->ReadInput(timeout), ClickTime::WhileWaiting);
    }

private:
    bool IsShown(WindowId id) const { return std::find(shown_.begin(), shown_.end(), id) != shown_.end(); }

    // The shown windows as the manager has them now, oldest first.
    std::vector<WindowView> ShownViews() const {
        std::vector<WindowView> views;
        for (const WindowView& view : dialogs_.Windows())
            if (IsShown(view.id)) views.push_back(view);
        return views;
    }

    void Redraw() {
        const std::vector<WindowView> views = ShownViews();
        // The size is read afresh on every redraw, which is why a resize event needs nothing more
        // than a redraw.
        layout_ = terminal::LayOut(views, session_->Columns(), session_->Rows());
        if (layout_.fits) {
            terminal::PaintWindows(session_->Screen(), layout_, views, busy_, theme_);
        } else {
            terminal::PaintTooSmall(session_->Screen(), layout_, theme_);
        }
        session_->Refresh();
    }

    // The window that takes keys: the newest shown one.
    std::optional<WindowView> InputWindow() const {
        const std::vector<WindowView> views = ShownViews();
        if (views.empty()) return std::nullopt;
        return views.back();
    }

    enum class ClickTime { WhileWaiting, WhileBlocked };

    void Deliver(const InputEvent& event, ClickTime made) {
        switch (event.kind) {
        case InputEvent::Kind::None:
            return;
        case InputEvent::Kind::Resize:
            Redraw();
            return;
        case InputEvent::Kind::Redraw:
            // Curses sends only the cells it believes have changed. This has to precede the
            // redraw, whose refresh then repaints the whole screen.
            session_->Invalidate();
            Redraw();
            return;
        case InputEvent::Kind::MouseDown:
            // A press on nothing stores an empty value, which also drops an earlier press.
            pressed_ = HitAt(event);
            return;
        case InputEvent::Kind::MouseUp:
            // Window, kind and control id must all match: pressed on control 3 and released on
            // control 4, nothing happens. The first test is needed because two empty optionals
            // compare equal. The release alone decides whether the click counts as made while
            // blocked.
            if (const std::optional<Hit> released = HitAt(event); released && released == pressed_)
                Act(*released, made);
            pressed_.reset();
            return;
        case InputEvent::Kind::MouseClick:
            if (const std::optional<Hit> clicked = HitAt(event)) Act(*clicked, made);
            return;
        case InputEvent::Kind::Key:
        case InputEvent::Kind::Minimize:
        case InputEvent::Kind::Close:
        case InputEvent::Kind::Hangup:
            break;
        }
        const std::optional<WindowView> window = InputWindow();
        // With the terminal gone, each wait closes the top window, as closing it by hand would.
        const bool closes = event.kind == InputEvent::Kind::Close || event.kind == InputEvent::Kind::Hangup;
        // Keys meant for buttons the user can't see are dropped; closing still works.
        if (!window || (!layout_.fits && !closes)) return;
        if (closes) {
            dialogs_.SystemCommand(window->id, SC_CLOSE);
        } else if (event.kind == InputEvent::Kind::Minimize) {
            ToggleMinimized(*window);
        } else if (!window->minimized) {
            // A minimised window gets no dialog keys: Enter and Space restore it, the others are
            // dropped.
            dialogs_.Key(window->id, event.key);
        } else if (event.key == DialogKey::Enter || event.key == DialogKey::Space) {
            dialogs_.SystemCommand(window->id, SC_RESTORE);
        }
    }

    std::optional<Hit> HitAt(const InputEvent& event) const {
        return terminal::HitTest(layout_, event.column, event.row);
    }

    void Act(const Hit& hit, ClickTime made) {
        switch (hit.kind) {
        case Hit::Kind::Control:
            if (made == ClickTime::WhileBlocked) {
                dialogs_.QueuedClick(hit.window, hit.controlId);
            } else {
                dialogs_.Click(hit.window, hit.controlId);
            }
            return;
        case Hit::Kind::Close:
            dialogs_.SystemCommand(hit.window, SC_CLOSE);
            return;
        case Hit::Kind::Minimize:
            // The hit carries only an id, so the window is looked up for its present state; if it
            // is gone, nothing happens.
            if (const std::optional<WindowView> window = dialogs_.Window(hit.window)) ToggleMinimized(*window);
            return;
        }
    }

    // Restoring needs no minimise box; minimising without one is ignored.
    void ToggleMinimized(const WindowView& window) {
        if (window.minimized) {
            dialogs_.SystemCommand(window.id, SC_RESTORE);
        } else if (window.hasMinimizeBox) {
            dialogs_.SystemCommand(window.id, SC_MINIMIZE);
        }
    }

    std::unique_ptr<terminal::TerminalSession> session_;
    DialogInput& dialogs_;
    terminal::Theme theme_;
    std::vector<WindowId> shown_;      // oldest first
    std::vector<WindowId> unpainted_;  // shown, Painted not yet called
    terminal::ScreenLayout layout_;    // as last drawn
    bool busy_ = false;
    std::optional<Hit> pressed_;  // where the mouse button went down
};

}  // namespace

FrontEndOpening OpenTerminalFrontEnd(DialogInput& dialogs) {
    FrontEndOpening opening;
    if (std::unique_ptr<terminal::TerminalSession> session = terminal::TerminalSession::Open()) {
        opening.frontEnd = std::make_unique<TerminalFrontEnd>(std::move(session), dialogs);
    } else {
        // The reason comes from testing the terminal again. If it passes that test and curses
        // still couldn't open it, the general message is given.
        opening.whyNot = terminal::TerminalSession::WhyNoScreen();
    }
    return opening;
}

}  // namespace platform
