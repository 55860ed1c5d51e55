// The real Qt front end driven by a script, like a user at the screen: each
// step waits until what it needs is shown (checked every time the dialog
// manager waits for input) and then acts on the real widgets. The dialog
// manager's timers run on a clock of the script's own, moved on to a
// timer as soon as the manager waits for one.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dialog/forwarding_front_end.h"
#include "platform/dialog/timer_clock.h"

class ScriptedFrontEnd : public platform::ForwardingFrontEnd {
public:
    struct Step {
        std::string what;             // named in the failure when it never becomes ready
        std::function<bool()> ready;  // the step acts once this holds
        std::function<void()> act;
    };
    // Raised out of the modal loop when a step is not ready within the
    // patience, or when the script has ended and a window still waits.
    struct Stuck : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    ScriptedFrontEnd(platform::FrontEnd& shown, platform::ManualClock& clock, std::vector<Step> steps,
                     std::chrono::milliseconds patience = std::chrono::seconds(20));

    // The clock the dialog manager's timers run on.
    [[nodiscard]] platform::ManualClock& Clock() { return clock_; }

    // Runs right after the real front end has shown each cursor change.
    std::function<void(platform::CursorShape, bool)> afterCursorChange;

    void CursorChanged(platform::CursorShape shape, bool visible) override;
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override;

private:
    platform::ManualClock& clock_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::chrono::milliseconds patience_;
    std::optional<std::chrono::steady_clock::time_point> waitingSince_;
};

// A step that acts at the first wait: the dialog manager has dispatched
// everything earlier steps caused.
ScriptedFrontEnd::Step AtNextWait(std::string what, std::function<void()> act);
