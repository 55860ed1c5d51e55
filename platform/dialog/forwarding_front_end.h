// A front end that shows everything through another one; start-up, tests
// and benchmarks override only the calls they watch or drive.
#pragma once

#include "platform/frontend.h"

namespace platform {

class ForwardingFrontEnd : public FrontEnd {
public:
    explicit ForwardingFrontEnd(FrontEnd& shown);

    void WindowCreated(const WindowView& window) override;
    void ShowWindow(const WindowView& window) override;
    void WindowChanged(const WindowView& window) override;
    void WindowDestroyed(WindowId window) override;
    void CursorChanged(CursorShape shape, bool visible) override;
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override;

protected:
    // The front end that shows the windows.
    FrontEnd& Shown() { return shown_; }

private:
    FrontEnd& shown_;
};

}  // namespace platform
