// One override cursor entry, changed in place and flushed to the display.
#include "platform/qt/cursor_display.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/qt/display_flush.h"

namespace platform {
namespace {

// Keeps a single entry on Qt's override cursor stack: the first Show pushes it, later ones replace
// it, and overriding_ tells the destructor whether there is one to pop.
Qt::CursorShape QtShapeOf(CursorShape shape, bool visible) {
    if (!visible) return Qt::BlankCursor;
    switch (shape) {
    case CursorShape::Arrow:
        return Qt::ArrowCursor;
    case CursorShape::Wait:
        return Qt::WaitCursor;
    case CursorShape::None:
        break;
    }
    return Qt::BlankCursor;
}

}  // namespace

CursorDisplay::~CursorDisplay() {
    // qGuiApp is null once the application object has gone, and the stack with it.
    if (overriding_ && qGuiApp) QGuiApplication::restoreOverrideCursor();
}

void CursorDisplay::Show(CursorShape shape, bool visible) {
    const QCursor cursor(QtShapeOf(shape, visible));
    if (overriding_) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        overriding_ = true;
    }
    FlushDisplay();
}

}  // namespace platform
