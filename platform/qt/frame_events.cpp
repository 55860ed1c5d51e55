// Turns close, window-state and first paint events into dialog manager input.
#include "platform/qt/frame_events.h"

#include <QWidget>
#include <QWindowStateChangeEvent>

namespace platform {

bool FrameEvents::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        // Only the dialog procedure may end the window.
        event->ignore();
        SystemCommand(SC_CLOSE);
        return true;
    case QEvent::WindowStateChange: {
        // Spontaneous changes come from the window manager; the others are
        // the front end showing the dialog manager's own state.
        if (!event->spontaneous()) return false;
        const auto* change = static_cast<const QWindowStateChangeEvent*>(event);
        const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
        const bool minimized = static_cast<QWidget*>(watched)->windowState() & Qt::WindowMinimized;
        if (minimized != wasMinimized) SystemCommand(minimized ? SC_MINIMIZE : SC_RESTORE);
        return false;
    }
    case QEvent::Paint:
        if (!painted_) {
            // The loop that delivers this returns only once the frame has
            // been flushed, and the timers wait for that.
            painted_ = true;
            const WindowId id = Id();
            Input().Deliver([id](DialogInput& dialogs) { dialogs.Painted(id); });
        }
        return false;
    default:
        return false;
    }
}

void FrameEvents::SystemCommand(WPARAM command) {
    const WindowId id = Id();
    Input().Deliver([id, command](DialogInput& dialogs) { dialogs.SystemCommand(id, command); });
}

}  // namespace platform
