// An accessibility factory for the dialog, its status line and the application.
#include "platform/qt/accessible_roles.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QLabel>

#include "platform/qt/dialog_window.h"

namespace platform {
namespace {

// Supplies Qt's accessibility layer with interfaces for three kinds of object: the application, a
// DialogWindow, and a QLabel that carries the property below. MarkStatusLine sets that property
// and Describe reads it, so a label has to be marked before its interface is first requested,
// because Qt caches the interface per object.
constexpr char StatusLineProperty[] = "timbrolaStatusLine";

class ApplicationAccessible final : public QAccessibleApplication {
public:
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return QGuiApplication::applicationDisplayName();
        return QAccessibleApplication::text(kind);
    }
};

QAccessibleInterface* Describe(const QString&, QObject* object) {
    if (object == QCoreApplication::instance()) return new ApplicationAccessible;
    if (auto* dialog = dynamic_cast<DialogWindow*>(object)) return new QAccessibleWidget(dialog, QAccessible::Dialog);
    auto* label = qobject_cast<QLabel*>(object);
    if (label && label->property(StatusLineProperty).toBool())
        return new QAccessibleWidget(label, QAccessible::StatusBar);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
    // The static initialiser runs once, so later calls do nothing.
    static const bool installed = (QAccessible::installFactory(&Describe), true);
    (void)installed;
}

void MarkStatusLine(QLabel& label) {
    label.setProperty(StatusLineProperty, true);
}

}  // namespace platform
