// The desktop entry's id as Qt's application and desktop file name.
#include "platform/qt/application_identity.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "platform/qt/icon_pixels.h"

namespace platform {

void IdentifyApplication() {
    // Qt's xcb plugin takes WM_CLASS's class from the application name, its
    // Wayland plugin the app id from the desktop file name.
    QCoreApplication::setApplicationName(QStringLiteral(TIMBROLA_APP_ID));
    QGuiApplication::setDesktopFileName(QStringLiteral(TIMBROLA_APP_ID));
    // What assistive technology and window titles call the program.
    QGuiApplication::setApplicationDisplayName(QStringLiteral(TIMBROLA_DISPLAY_NAME));

    // Qt sends every size the window icon has to the X server before the window maps.
    QIcon icon;
    for (int i = 0; i < WindowIconSizeCount; ++i) {
        const IconPixels& size = WindowIconSizes[i];
        const QImage pixels(reinterpret_cast<const uchar*>(size.pixels), size.size, size.size,
                            size.size * static_cast<int>(sizeof *size.pixels), QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(pixels));
    }
    QApplication::setWindowIcon(icon);
}

}  // namespace platform
