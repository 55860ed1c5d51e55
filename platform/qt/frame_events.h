// What the window system does to one top-level window, as the dialog
// manager hears it: a close request (close box, Alt+F4, window menu) is
// SC_CLOSE, a minimise or restore by the window manager is SC_MINIMIZE or
// SC_RESTORE, and the first frame painted is DialogInput::Painted.
#pragma once

#include "platform/qt/window_input_filter.h"

namespace platform {

class FrameEvents : public WindowInputFilter {
public:
    using WindowInputFilter::WindowInputFilter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SystemCommand(WPARAM command);

    bool painted_ = false;
};

}  // namespace platform
