// The real Qt front end driven by a script, like a user at the screen: each
// step waits until what it needs is shown (checked every time the dialog
// manager waits for input) and then acts on the real widgets.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dialog/forwarding_front_end.h"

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

    ScriptedFrontEnd(platform::FrontEnd& shown, std::vector<Step> steps,
                     std::chrono::milliseconds patience = std::chrono::seconds(20));

    // Runs right after the real front end has shown each cursor change.
    std::function<void(platform::CursorShape, bool)> afterCursorChange;

    void CursorChanged(platform::CursorShape shape, bool visible) override;
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override;

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::chrono::milliseconds patience_;
    std::optional<std::chrono::steady_clock::time_point> waitingSince_;
};

// A step that acts at the first wait: the dialog manager has dispatched
// everything earlier steps caused.
ScriptedFrontEnd::Step AtNextWait(std::string what, std::function<void()> act);
