// What an X server shows, read over a connection of the test's own (to
// DISPLAY): a part of the screen, and the cursor at a point.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>

struct _XDisplay;

class XServerView {
public:
    // The cursor image: width, height, hot spot x and y, then the ARGB pixels.
    using CursorImage = std::vector<unsigned long>;

    XServerView();
    ~XServerView();
    XServerView(const XServerView&) = delete;
    XServerView& operator=(const XServerView&) = delete;

    // True when the server answered.
    bool Open() const { return display_ != nullptr; }
    // A rectangle of the screen (root window coordinates) as the server holds it.
    QImage Screen(const QRect& area) const;
    // The cursor the server shows once the pointer is moved to point.
    CursorImage CursorAt(const QPoint& point) const;

private:
    _XDisplay* display_;
};
