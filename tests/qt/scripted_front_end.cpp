// Forwards to the real front end; runs the next step whenever it is ready.
#include "tests/qt/scripted_front_end.h"

#include <algorithm>

using namespace std::chrono_literals;

ScriptedFrontEnd::ScriptedFrontEnd(platform::FrontEnd& shown, platform::ManualClock& clock, std::vector<Step> steps,
                                   std::chrono::milliseconds patience)
    : ForwardingFrontEnd(shown), clock_(clock), steps_(std::move(steps)), patience_(patience) {}

void ScriptedFrontEnd::CursorChanged(platform::CursorShape shape, bool visible) {
    Shown().CursorChanged(shape, visible);
    if (afterCursorChange) afterCursorChange(shape, visible);
}

void ScriptedFrontEnd::WaitForInput(std::optional<std::chrono::milliseconds> timeout) {
    if (next_ == steps_.size()) throw Stuck("the script has ended while a window waits for input");
    const auto now = std::chrono::steady_clock::now();
    if (!waitingSince_) waitingSince_ = now;
    Step& step = steps_[next_];
    if (step.ready()) {
        ++next_;
        waitingSince_.reset();
        step.act();
        return;
    }
    if (now - *waitingSince_ > patience_) throw Stuck("never shown: " + step.what);
    if (timeout) {
        // The timer is due now; Qt still gets its turn at what is pending.
        clock_.Advance(*timeout);
        Shown().WaitForInput(0ms);
        return;
    }
    // Short slices, so that readiness is checked again soon.
    Shown().WaitForInput(10ms);
}

ScriptedFrontEnd::Step AtNextWait(std::string what, std::function<void()> act) {
    return ScriptedFrontEnd::Step{std::move(what), [] { return true; }, std::move(act)};
}
