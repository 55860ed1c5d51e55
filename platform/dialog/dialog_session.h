// The one way a front end is put in front of a dialog manager: for the life
// of a DialogSession the front end shows the manager's windows and the
// Windows services act on that manager. However the scope is left, an
// exception out of WinMain included, both are undone, so no manager keeps a
// front end that is gone.
#pragma once

#include "platform/dialog/dialog_manager.h"
#include "platform/frontend.h"

namespace platform {

class DialogSession {
public:
    DialogSession(DialogManager& manager, FrontEnd& frontEnd);
    ~DialogSession();
    DialogSession(const DialogSession&) = delete;
    DialogSession& operator=(const DialogSession&) = delete;

private:
    DialogManager& manager_;
    FrontEnd* previousFrontEnd_;
    DialogManager* previousCurrent_;
};

}  // namespace platform
