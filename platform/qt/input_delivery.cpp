// Waits in a nested QEventLoop that a delivery or a precise timer quits.
#include "platform/qt/input_delivery.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QEventLoop>
#include <QTimer>

namespace platform {

void InputDelivery::Wait(std::optional<std::chrono::milliseconds> timeout) {
    replaying_ = true;
    delivered_ = false;
    // A round trip to the window system first, so that all the user did
    // before now is in Qt's hands, however briefly the loop was blocked.
    QGuiApplication::sync();
    replaying_ = false;
    if (delivered_) return;

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);  // the dialog manager's timers have a 1 ms period
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (timeout) timer.start(*timeout);

    waiting_ = &loop;
    const int status = loop.exec();
    waiting_ = nullptr;
    // An application told to quit ends every event loop at once; wait for
    // one batch of events instead of spinning.
    if (status == -1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void InputDelivery::Deliver(const std::function<void(DialogInput&)>& input) {
    input(dialogs_);
    delivered_ = true;
    if (waiting_) waiting_->quit();
}

void InputDelivery::Click(WindowId window, int controlId) {
    const bool queued = replaying_;
    Deliver([=](DialogInput& dialogs) {
        if (queued) {
            dialogs.QueuedClick(window, controlId);
        } else {
            dialogs.Click(window, controlId);
        }
    });
}

}  // namespace platform
