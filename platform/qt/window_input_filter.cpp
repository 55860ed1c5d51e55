// A child of the window, so it goes with it.
#include "platform/qt/window_input_filter.h"

#include <QWidget>

namespace platform {

WindowInputFilter::WindowInputFilter(QWidget& window, WindowId id, InputDelivery& input)
    : QObject(&window), id_(id), input_(input) {
    window.installEventFilter(this);
}

}  // namespace platform
