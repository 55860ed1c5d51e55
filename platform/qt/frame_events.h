// What the window system does to one top-level window, as the dialog
// manager hears it: a close request (close box, Alt+F4, window menu) is
// SC_CLOSE, a minimise or restore by the window manager is SC_MINIMIZE or
// SC_RESTORE, and the first frame painted is DialogManager::Painted.
#pragma once

#include <QObject>

#include "platform/frontend.h"
#include "platform/qt/input_delivery.h"

class QWidget;

namespace platform {

class FrameEvents : public QObject {
public:
    FrameEvents(QWidget& window, WindowId id, InputDelivery& input);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SystemCommand(WPARAM command);

    WindowId id_;
    InputDelivery& input_;
    bool painted_ = false;
};

}  // namespace platform
