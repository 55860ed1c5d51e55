// A front end that shows everything through another one; tests and
// benchmarks override only the calls they watch or drive.
#pragma once

#include "platform/frontend.h"

namespace platform {

class ForwardingFrontEnd : public FrontEnd {
public:
    explicit ForwardingFrontEnd(FrontEnd& shown) : shown_(shown) {}

    void WindowCreated(const WindowView& window) override { shown_.WindowCreated(window); }
    void ShowWindow(const WindowView& window) override { shown_.ShowWindow(window); }
    void WindowChanged(const WindowView& window) override { shown_.WindowChanged(window); }
    void WindowDestroyed(WindowId window) override { shown_.WindowDestroyed(window); }
    void CursorChanged(CursorShape shape, bool visible) override { shown_.CursorChanged(shape, visible); }
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override { shown_.WaitForInput(timeout); }
    void RingBell() override { shown_.RingBell(); }

protected:
    // The front end that shows the windows.
    FrontEnd& Shown() { return shown_; }

private:
    FrontEnd& shown_;
};

}  // namespace platform
