// Forwards to the real front end; runs the next step whenever it is ready.
#include "tests/qt/scripted_front_end.h"

#include <algorithm>

using namespace std::chrono_literals;

ScriptedFrontEnd::ScriptedFrontEnd(platform::FrontEnd& shown, std::vector<Step> steps, std::chrono::milliseconds patience)
    : shown_(shown), steps_(std::move(steps)), patience_(patience)
{
}

void ScriptedFrontEnd::WindowCreated(const platform::WindowView& window) { shown_.WindowCreated(window); }

void ScriptedFrontEnd::WindowShown(const platform::WindowView& window) { shown_.WindowShown(window); }

void ScriptedFrontEnd::WindowChanged(const platform::WindowView& window) { shown_.WindowChanged(window); }

void ScriptedFrontEnd::WindowDestroyed(platform::WindowId window) { shown_.WindowDestroyed(window); }

void ScriptedFrontEnd::CursorChanged(platform::CursorShape shape, bool visible)
{
    shown_.CursorChanged(shape, visible);
    if (afterCursorChange) afterCursorChange(shape, visible);
}

void ScriptedFrontEnd::WaitForInput(std::optional<std::chrono::milliseconds> timeout)
{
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
    // Short slices, so that readiness is checked again soon.
    shown_.WaitForInput(std::min(timeout.value_or(10ms), std::chrono::milliseconds(10ms)));
}

ScriptedFrontEnd::Step AtNextWait(std::string what, std::function<void()> act)
{
    return ScriptedFrontEnd::Step{std::move(what), [] { return true; }, std::move(act)};
}
