// The program's timer clock.
#include "platform/dialog/timer_clock.h"

namespace platform {
namespace {

class SteadyClock final : public TimerClock {
public:
    [[nodiscard]] time_point Now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const TimerClock& SteadyTimerClock() {
    static const SteadyClock clock;
    return clock;
}

}  // namespace platform
