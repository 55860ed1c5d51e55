// Finding the front end's widgets as a user sees them (by caption and by
// accessible name) and using them through the window system's input path.
#pragma once

#include <QImage>
#include <QString>
#include <Qt>

class QLabel;
class QMessageBox;
class QPushButton;
class QWidget;

// The visible top-level window with that caption that is not a message box.
QWidget* VisibleDialog(const QString& caption);
// The visible message box, if one is up.
QMessageBox* VisibleMessageBox();
// The push button of window whose accessible name is name.
QPushButton* ButtonNamed(QWidget* window, const QString& name);
// The one static text of a dialog.
QLabel* StatusText(QWidget* window);

// A left click at the middle of widget, delivered to its window as a real
// window-system event (so modality and disabled widgets apply).
void ClickOn(QWidget* widget);
// A key typed into window, as the window system would deliver it.
void TypeInto(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The same, queued for when Qt's event loop next runs: what the user does
// while the loop is blocked.
void ClickLater(QWidget* widget);
void TypeLater(QWidget* window, Qt::Key key);

// What is on the screen where widget is: the frame its window last flushed.
QImage OnScreen(const QWidget* widget);
// The widget drawn as it is now.
QImage DrawnNow(QWidget* widget);
// True when every pixel has one colour.
bool Blank(const QImage& image);
