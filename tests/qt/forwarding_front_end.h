// A front end that shows everything through another one (the real Qt front
// end); tests and benchmarks override only the calls they watch or drive.
#pragma once

#include "platform/frontend.h"

class ForwardingFrontEnd : public platform::FrontEnd {
public:
    explicit ForwardingFrontEnd(platform::FrontEnd& shown);

    void WindowCreated(const platform::WindowView& window) override;
    void WindowShown(const platform::WindowView& window) override;
    void WindowChanged(const platform::WindowView& window) override;
    void WindowDestroyed(platform::WindowId window) override;
    void CursorChanged(platform::CursorShape shape, bool visible) override;
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override;

protected:
    // The front end that shows the windows.
    platform::FrontEnd& Shown() { return shown_; }

private:
    platform::FrontEnd& shown_;
};
