// Queries on what a front end sees of a window.
#include "platform/frontend.h"

namespace platform {

const ControlView* WindowView::Control(int controlId) const {
    for (const ControlView& control : controls)
        if (control.id == controlId) return &control;
    return nullptr;
}

bool WindowView::FocusVisible() const {
    const ControlView* focused = Control(focusedControl);
    return focused && focused->visible && focused->enabled;
}

}  // namespace platform
