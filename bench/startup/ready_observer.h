// A front end for measuring the program from outside its code: everything
// is shown by the real Qt front end, and the observer notes the moment the
// dialog is ready (three enabled play buttons, the status line cleared and
// that frame painted), then hands every idle moment of the dialog to a
// callback that acts as the user (a click, a close).
#pragma once

#include <functional>

#include "platform/dialog/dialog_manager.h"
#include "platform/dialog/forwarding_front_end.h"

class ReadyObserver : public platform::ForwardingFrontEnd {
public:
    // Called at each idle moment once ready, with the dialog's id; false
    // when it did nothing, and the observer waits a little for Qt input.
    using Idle = std::function<bool(platform::WindowId dialog)>;

    ReadyObserver(platform::FrontEnd& shown, std::function<void()> onReady, Idle whenIdle);

    void CursorChanged(platform::CursorShape shape, bool visible) override;
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override;

    // How long the hourglass showed (the preparation pass), in seconds.
    double HourglassSeconds() const;

private:
    std::function<void()> onReady_;
    Idle whenIdle_;
    bool ready_ = false;
    std::chrono::steady_clock::time_point hourglassShown_{};
    std::chrono::steady_clock::duration hourglass_{};
};

// True when the dialog shows three enabled play buttons and a cleared status line.
bool DialogReady(const platform::WindowView& dialog);
