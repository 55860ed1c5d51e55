// The desktop entry's id as Qt's application and desktop file name.
#include "platform/qt/application_identity.h"

#include <QApplication>
#include <QIcon>

// Outside any namespace, as the resource compiler declares it.
inline void InitIconResource() {
    Q_INIT_RESOURCE(timbrola_icon);
}

namespace platform {

void IdentifyApplication() {
    // Qt's xcb plugin takes WM_CLASS's class from the application name, its
    // Wayland plugin the app id from the desktop file name.
    QCoreApplication::setApplicationName(QStringLiteral(TIMBROLA_APP_ID));
    QGuiApplication::setDesktopFileName(QStringLiteral(TIMBROLA_APP_ID));
    // What assistive technology and window titles call the program.
    QGuiApplication::setApplicationDisplayName(QStringLiteral(TIMBROLA_DISPLAY_NAME));

    // The pictures live in this static library, whose unreferenced parts a link drops.
    InitIconResource();
    // Only the sizes a frame or a task list shows: Qt decodes every size the
    // window icon has and sends them all to the X server before the window
    // maps, and the two largest took most of that time. Larger views take the
    // installed theme icon.
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addFile(QStringLiteral(":/timbrola/icon-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

}  // namespace platform
