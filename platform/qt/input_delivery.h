// The hand-over of Qt input to the dialog manager: the front end waits in
// Qt's event loop, a window hands what the user did to the dialog manager,
// and the wait ends so the dialog manager can dispatch it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/frontend.h"

class QEventLoop;

namespace platform {

class InputDelivery {
public:
    explicit InputDelivery(DialogInput& dialogs) : dialogs_(dialogs) {}

    // Runs Qt's event loop until input is delivered or timeout (ms; for ever
    // when empty) has passed. What Qt holds already, the user did while the
    // loop was blocked: it is delivered first, its clicks as queued ones.
    void Wait(std::optional<std::chrono::milliseconds> timeout);
    // Hands input to the dialog manager and ends the current wait, if any.
    void Deliver(const std::function<void(DialogInput&)>& input);
    // A click on a control, queued or not as the wait has it.
    void Click(WindowId window, int controlId);
    // The windows as the dialog manager has them now.
    [[nodiscard]] const DialogInput& Dialogs() const { return dialogs_; }

private:
    DialogInput& dialogs_;
    QEventLoop* waiting_ = nullptr;
    bool replaying_ = false;  // handing over what came while the loop was blocked
    bool delivered_ = false;
};

}  // namespace platform
