// The hand-over of Qt input to the dialog manager: the front end waits in
// Qt's event loop, a window hands what the user did to the dialog manager,
// and the wait ends so the dialog manager can dispatch it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/dialog/dialog_manager.h"

class QEventLoop;

namespace platform {

class InputDelivery {
public:
    // Runs Qt's event loop until input is delivered or timeout (ms; for ever
    // when empty) has passed.
    void Wait(std::optional<std::chrono::milliseconds> timeout);
    // Hands input to the dialog manager and ends the current wait, if any.
    void Deliver(const std::function<void(DialogManager&)>& input);

private:
    QEventLoop* waiting_ = nullptr;
};

}  // namespace platform
