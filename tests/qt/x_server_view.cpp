// Xlib and XFixes requests, each answered before it returns (XSync).
#include "tests/qt/x_server_view.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

// Asks an X server for screen pixels and for the cursor picture over one connection, which the
// constructor opens and the destructor closes. A failed open leaves display_ null, and Screen and
// CursorAt use it without a test, so call Open() first.
XServerView::XServerView() : display_(XOpenDisplay(nullptr)) {}

XServerView::~XServerView() {
    if (display_) XCloseDisplay(display_);
}

QImage XServerView::Screen(const QRect& area) const {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), area.x(), area.y(), static_cast<unsigned>(area.width()),
                  static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    if (!image) return {};
    QImage copy(area.size(), QImage::Format_RGB32);
    // Format_RGB32 wants 0xFF in the top byte, whatever the server left there.
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            copy.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u);
    XDestroyImage(image);
    return copy;
}

XServerView::CursorImage XServerView::CursorAt(const QPoint& point) const {
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, point.x(), point.y());
    XSync(display_, False);
    XFixesCursorImage* cursor = XFixesGetCursorImage(display_);
    if (!cursor) return {};
    // A 24 by 24 cursor gives 4 + 576 = 580 entries.
    CursorImage image = {cursor->width, cursor->height, cursor->xhot, cursor->yhot};
    image.insert(image.end(), cursor->pixels,
                 cursor->pixels + static_cast<std::size_t>(cursor->width) * cursor->height);
    XFree(cursor);
    return image;
}
