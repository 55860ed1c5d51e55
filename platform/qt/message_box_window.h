// A message box as a modal QMessageBox owned by its dialog: its caption,
// icon, text and buttons; a button, a key or a close request goes to the
// dialog manager, which alone dismisses the box.
#pragma once

#include <QMessageBox>
#include <utility>
#include <vector>

#include "platform/qt/input_delivery.h"
#include "platform/qt/window_widget.h"

namespace platform {

class MessageBoxWindow final : public QMessageBox, public WindowWidget {
public:
    // owner is the dialog the box belongs to, or nullptr.
    MessageBoxWindow(const WindowView& view, QWidget* owner, InputDelivery& input);

    QWidget& Widget() override { return *this; }
    void Apply(const WindowView& view) override;
    // Qt hides a box on its own when one of its buttons is clicked; the
    // click goes to the dialog manager instead, which alone dismisses it.
    void setVisible(bool visible) override;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    WindowId id_;
    InputDelivery& input_;
    std::vector<std::pair<int, QPushButton*>> buttons_;  // control id and its button
};

}  // namespace platform
