// Forwards to the real front end; watches the dialog manager's state.
#include "bench/startup/ready_observer.h"

#include <algorithm>

ReadyObserver::ReadyObserver(platform::FrontEnd& shown, std::function<void()> onReady, Idle whenIdle)
    : shown_(shown), onReady_(std::move(onReady)), whenIdle_(std::move(whenIdle))
{
}

void ReadyObserver::WindowCreated(const platform::WindowView& window) { shown_.WindowCreated(window); }

void ReadyObserver::WindowShown(const platform::WindowView& window) { shown_.WindowShown(window); }

void ReadyObserver::WindowChanged(const platform::WindowView& window) { shown_.WindowChanged(window); }

void ReadyObserver::WindowDestroyed(platform::WindowId window) { shown_.WindowDestroyed(window); }

void ReadyObserver::CursorChanged(platform::CursorShape shape, bool visible)
{
    shown_.CursorChanged(shape, visible);
    const auto now = std::chrono::steady_clock::now();
    if (shape == platform::CursorShape::Wait) hourglassShown_ = now;
    if (shape == platform::CursorShape::Arrow && hourglassShown_ != std::chrono::steady_clock::time_point{})
        hourglass_ = now - hourglassShown_;
}

double ReadyObserver::HourglassSeconds() const { return std::chrono::duration<double>(hourglass_).count(); }

void ReadyObserver::WaitForInput(std::optional<std::chrono::milliseconds> timeout)
{
    const auto dialog = platform::DialogManager::Instance().TopWindow(platform::WindowKind::Dialog);
    if (!ready_ && dialog && DialogReady(*dialog)) {
        // Let Qt paint and flush the ready frame, then it is on the screen.
        shown_.WaitForInput(std::chrono::milliseconds(0));
        ready_ = true;
        onReady_();
        return;
    }
    if (ready_ && dialog && whenIdle_(dialog->id)) return;
    if (ready_) timeout = std::min(timeout.value_or(std::chrono::milliseconds(1)), std::chrono::milliseconds(1));
    shown_.WaitForInput(timeout);
}

bool DialogReady(const platform::WindowView& dialog)
{
    const int buttons = static_cast<int>(std::count_if(dialog.controls.begin(), dialog.controls.end(), [](const auto& c) {
        return c.kind == platform::ControlKind::PushButton && c.enabled;
    }));
    const platform::ControlView* status = dialog.Control(13);
    return buttons == 3 && status && status->text == " ";
}
