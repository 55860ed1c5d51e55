// The headless front end: paints on the first idle wait, then plays its script.
#include "platform/headless/headless_front_end.h"

#include <algorithm>

namespace platform {

HeadlessFrontEnd::HeadlessFrontEnd(DialogManager& manager, ManualClock& clock, std::vector<Step> steps)
    : manager_(manager), clock_(clock), steps_(std::move(steps)) {}

void HeadlessFrontEnd::ShowWindow(const WindowView& window) {
    unpainted_.push_back(window.id);
}

// A window destroyed before the first wait is never painted and leaves no first frame.
void HeadlessFrontEnd::WindowDestroyed(WindowId window) {
    std::erase(unpainted_, window);
}

void HeadlessFrontEnd::CursorChanged(CursorShape shape, bool visible) {
    cursorChanges_.emplace_back(shape, visible);
}

void HeadlessFrontEnd::WaitForInput(std::optional<std::chrono::milliseconds> timeout) {
    if (!unpainted_.empty()) {
        for (WindowId id : unpainted_) {
            // Taken before Painted lets the window's timers fire; emplace keeps the earlier frame
            // if the window is shown again.
            if (auto view = manager_.Window(id)) firstFrames_.emplace(id, *view);
            manager_.Painted(id);
        }
        unpainted_.clear();
        return;
    }
    // A wait of 50 ms moves the clock on by 50 ms at once and uses up no step.
    if (timeout) {
        clock_.Advance(*timeout);
        return;
    }
    if (nextStep_ == steps_.size()) throw ScriptEnded();
    // The index moves on before the step runs, so a wait entered from within it takes the next
    // step.
    steps_[nextStep_++](manager_);
}

HeadlessRun::HeadlessRun(std::vector<HeadlessFrontEnd::Step> steps) : frontEnd_(manager_, clock_, std::move(steps)) {}

}  // namespace platform
