// Installs and restores the front end and the current manager as a pair.
#include "platform/dialog/dialog_session.h"

namespace platform {

DialogSession::DialogSession(DialogManager& manager, FrontEnd& frontEnd)
    : manager_(manager), previousFrontEnd_(manager.frontEnd_), previousCurrent_(DialogManager::current_) {
    manager_.frontEnd_ = &frontEnd;
    DialogManager::current_ = &manager_;
}

DialogSession::~DialogSession() {
    manager_.frontEnd_ = previousFrontEnd_;
    DialogManager::current_ = previousCurrent_;
}

}  // namespace platform
