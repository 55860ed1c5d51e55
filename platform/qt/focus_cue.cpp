// Keeps Qt's keyboard-focus-change attribute set on the window.
#include "platform/qt/focus_cue.h"

#include <QWidget>

namespace platform {

void ShowFocusCue(QWidget& window) {
    if (window.testAttribute(Qt::WA_KeyboardFocusChange)) return;
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focused = window.focusWidget()) focused->update();
}

}  // namespace platform
