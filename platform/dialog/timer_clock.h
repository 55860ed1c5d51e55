// The clock the dialog manager's timers run on. The program's is the steady
// clock; a test hands the manager one it moves itself, so a timer becomes
// due when the test says and no test has to wait for real time to pass.
#pragma once

#include <chrono>

namespace platform {

class TimerClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;
    virtual ~TimerClock() = default;
    [[nodiscard]] virtual time_point Now() const = 0;
};

// The steady clock, as the program runs on it.
[[nodiscard]] const TimerClock& SteadyTimerClock();

// A clock that stands still until it is moved on.
class ManualClock final : public TimerClock {
public:
    [[nodiscard]] time_point Now() const override { return now_; }
    void Advance(std::chrono::milliseconds by) { now_ += by; }

private:
    time_point now_{};
};

}  // namespace platform
