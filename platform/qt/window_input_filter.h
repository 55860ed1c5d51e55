// The shape shared by the event filters of one top-level window: each turns
// some of what Qt tells the window into input for the dialog manager, on
// behalf of the window's id. It lives as long as the window.
#pragma once

#include <QObject>

#include "platform/frontend.h"
#include "platform/qt/input_delivery.h"

class QWidget;

namespace platform {

class WindowInputFilter : public QObject {
public:
    // Filters the events of window itself.
    WindowInputFilter(QWidget& window, WindowId id, InputDelivery& input);

protected:
    [[nodiscard]] WindowId Id() const { return id_; }
    [[nodiscard]] InputDelivery& Input() const { return input_; }

private:
    WindowId id_;
    InputDelivery& input_;
};

}  // namespace platform
