// One of the dialog manager's top-level windows as the Qt front end shows it.
#pragma once

#include "platform/frontend.h"

class QWidget;

namespace platform {

class WindowWidget {
public:
    virtual ~WindowWidget() = default;
    // The top-level widget.
    virtual QWidget& Widget() = 0;
    // Brings the widgets in line with view: texts, enabled states, focus and
    // minimised state; what already matches is left untouched.
    virtual void Apply(const WindowView& view) = 0;
};

}  // namespace platform
