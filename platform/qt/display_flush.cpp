// Flushes the X connection Qt's xcb plugin writes to.
#include "platform/qt/display_flush.h"

#include <xcb/xcb.h>

#include <QGuiApplication>

namespace platform {

void FlushDisplay() {
    // The offscreen plugin answers to the X11 interface too, without a connection.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) xcb_flush(x11->connection());
}

}  // namespace platform
