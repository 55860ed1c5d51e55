// A dialog as a Qt window: a push button or a left-aligned static text per
// control, placed in dialog units of the window's font, a fixed frame with
// the boxes the template asks for, and every click, key and frame request
// handed to the dialog manager rather than acted on.
#pragma once

#include <QWidget>
#include <vector>

#include "platform/qt/dialog_units.h"
#include "platform/qt/input_delivery.h"
#include "platform/qt/window_widget.h"

namespace platform {

class DialogWindow final : public QWidget, public WindowWidget {
public:
    DialogWindow(const WindowView& view, InputDelivery& input);

    QWidget& Widget() override { return *this; }
    void Apply(const WindowView& view) override;

protected:
    // Focus moves only through the dialog manager.
    bool focusNextPrevChild(bool next) override;
    // A new font means new dialog units.
    void changeEvent(QEvent* event) override;

private:
    void Layout();

    WindowView view_;                 // as last applied
    std::vector<QWidget*> controls_;  // parallel to view_.controls; children of this window
};

}  // namespace platform
