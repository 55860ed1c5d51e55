// Forwards to the real front end; watches the dialog manager's state.
#include "bench/startup/ready_observer.h"

#include <algorithm>

ReadyObserver::ReadyObserver(platform::FrontEnd& shown, std::function<void()> onReady, Idle whenIdle)
    : ForwardingFrontEnd(shown), onReady_(std::move(onReady)), whenIdle_(std::move(whenIdle)) {}

void ReadyObserver::CursorChanged(platform::CursorShape shape, bool visible) {
    Shown().CursorChanged(shape, visible);
    const auto now = std::chrono::steady_clock::now();
    if (shape == platform::CursorShape::Wait) hourglassShown_ = now;
    // An Arrow before any Wait is ignored, because hourglassShown_ still holds its zero default.
    if (shape == platform::CursorShape::Arrow && hourglassShown_ != std::chrono::steady_clock::time_point{})
        hourglass_ = now - hourglassShown_;
}

double ReadyObserver::HourglassSeconds() const {
    return std::chrono::duration<double>(hourglass_).count();
}

// Until the dialog is ready, calls pass through with their own timeout. The call that finds it
// ready reports it once and returns, so whenIdle_ first runs on a later call.
void ReadyObserver::WaitForInput(std::optional<std::chrono::milliseconds> timeout) {
    const auto dialog = platform::DialogManager::Current().TopWindow(platform::WindowKind::Dialog);
    if (!ready_ && dialog && DialogReady(*dialog)) {
        // Let Qt paint and flush the ready frame, then it is on the screen.
        Shown().WaitForInput(std::chrono::milliseconds(0));
        ready_ = true;
        onReady_();
        return;
    }
    // True means the callback acted, so control returns without waiting and the caller can handle
    // the result.
    if (ready_ && dialog && whenIdle_(dialog->id)) return;
    // Caps the wait at 1 ms: no timeout or 20 ms becomes 1, and 0 stays 0. A callback may be
    // waiting for something that brings no Qt input, such as a sound heard on another thread.
    if (ready_) timeout = std::min(timeout.value_or(std::chrono::milliseconds(1)), std::chrono::milliseconds(1));
    Shown().WaitForInput(timeout);
}

bool DialogReady(const platform::WindowView& dialog) {
    const int buttons =
        static_cast<int>(std::count_if(dialog.controls.begin(), dialog.controls.end(), [](const auto& c) {
            return c.kind == platform::ControlKind::PushButton && c.enabled;
        }));
    const platform::ControlView* status = dialog.Control(13);
    // The cleared status line is a single space, not an empty text. A dialog without control 13 is
    // not ready.
    return buttons == 3 && status && status->text == " ";
}
