// Starts loading the sound module once start-up is over: at the first wait
// for input after the hourglass has come and gone, right after that frame
// has been painted. Start-up itself then loads none of the sound stack, and
// the first press finds it ready.
#pragma once

#include "platform/dialog/forwarding_front_end.h"

namespace platform {

class SoundAfterReady : public ForwardingFrontEnd {
public:
    using ForwardingFrontEnd::ForwardingFrontEnd;

    void CursorChanged(CursorShape shape, bool visible) override;
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override;

private:
    bool busyShown_ = false;
    bool busyOver_ = false;
    bool loading_ = false;
};

}  // namespace platform
