// A front end that shows nothing. Each window counts as painted the first
// time the loop waits (as a real window paints before timers fire); input
// comes from a script of steps, one run each time the loop is idle with no
// timer pending. Time passes only while the loop waits for a timer: the
// clock is moved on to it at once. A script that runs out while a dialog
// waits for input is an error: the run throws rather than wait for ever.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/dialog/dialog_manager.h"
#include "platform/dialog/dialog_session.h"
#include "platform/dialog/timer_clock.h"
#include "platform/frontend.h"

namespace platform {

class HeadlessFrontEnd : public FrontEnd {
public:
    using Step = std::function<void(DialogManager&)>;

    // Raised when the loop waits for input and no step is left.
    struct ScriptEnded : std::runtime_error {
        ScriptEnded() : std::runtime_error("headless dialog waits for input and the script has ended") {}
    };

    // Shows the windows of manager, whose timers run on clock.
    HeadlessFrontEnd(DialogManager& manager, ManualClock& clock, std::vector<Step> steps);

    // Each window as it looked when it was first painted.
    [[nodiscard]] const std::map<WindowId, WindowView>& FirstFrames() const { return firstFrames_; }
    // Every shape change of the pointer, in order, with whether it showed.
    [[nodiscard]] const std::vector<std::pair<CursorShape, bool>>& CursorChanges() const { return cursorChanges_; }

    void ShowWindow(const WindowView& window) override;
    void WindowDestroyed(WindowId window) override;
    void CursorChanged(CursorShape shape, bool visible) override;
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override;

private:
    DialogManager& manager_;
    ManualClock& clock_;
    std::vector<Step> steps_;
    std::size_t nextStep_ = 0;
    std::vector<WindowId> unpainted_;
    std::map<WindowId, WindowView> firstFrames_;
    std::vector<std::pair<CursorShape, bool>> cursorChanges_;
};

// A dialog manager of its own on a clock of its own, shown by a headless
// front end that plays the steps, and current for the Windows services
// while it lives.
class HeadlessRun {
public:
    explicit HeadlessRun(std::vector<HeadlessFrontEnd::Step> steps);

    [[nodiscard]] DialogManager& Manager() { return manager_; }
    [[nodiscard]] ManualClock& Clock() { return clock_; }
    [[nodiscard]] const HeadlessFrontEnd& FrontEnd() const { return frontEnd_; }

private:
    ManualClock clock_;
    DialogManager manager_{clock_};
    HeadlessFrontEnd frontEnd_;
    DialogSession session_{manager_, frontEnd_};
};

}  // namespace platform
