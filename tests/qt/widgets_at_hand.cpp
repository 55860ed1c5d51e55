// Lookups over QApplication's top-level widgets; input through QWindow.
#include "tests/qt/widgets_at_hand.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

// Hidden windows stay in Qt's top-level list, hence the visibility check. A message box may carry
// the same caption as the dialog, so it is skipped by type. Null when nothing matches.
QWidget* VisibleDialog(const QString& caption) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == caption && !qobject_cast<QMessageBox*>(widget))
            return widget;
    return nullptr;
}

QMessageBox* VisibleMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    return nullptr;
}

// A null window gives null, so the result of VisibleDialog can be passed straight in. The search
// covers nested children and also finds disabled buttons.
QPushButton* ButtonNamed(QWidget* window, const QString& name) {
    if (!window) return nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->accessibleName() == name) return button;
    return nullptr;
}

QLabel* StatusText(QWidget* window) {
    if (!window) return nullptr;
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    // With no label, or with two or more, there is no single status text to name, so the answer is
    // null.
    return labels.size() == 1 ? labels.front() : nullptr;
}

// The window must have been shown, since it has no window handle before that. The point is
// converted to window coordinates: a 100 by 20 widget at (30, 40) has its centre at (49, 9) and is
// clicked at (79, 49).
void ClickOn(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
}

void TypeInto(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// Queued as the window system queues input: delivered when Qt's loop next
// runs, through the same path as ClickOn and TypeInto.
void ClickLater(QWidget* widget) {
    QMetaObject::invokeMethod(
        qApp, [target = QPointer<QWidget>(widget)] { ClickOn(target); }, Qt::QueuedConnection);
}

// Queued calls run in the order they were posted, so a ClickLater followed by a TypeLater clicks
// first.
void TypeLater(QWidget* window, Qt::Key key) {
    QMetaObject::invokeMethod(
        qApp, [target = QPointer<QWidget>(window), key] { TypeInto(target, key); }, Qt::QueuedConnection);
}

// Reads pixels back without asking the widget to repaint, so a change not yet flushed does not
// show. The fixed format matters because QImage comparison also compares formats.
QImage OnScreen(const QWidget* widget) {
    const QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage DrawnNow(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A null image, such as a failed grab, does not count as blank, and pixel(0, 0) would be invalid
// on it.
bool Blank(const QImage& image) {
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return false;
    return true;
}
