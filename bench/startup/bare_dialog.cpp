// The yardstick of the start-up benchmark: a bare Qt 6 QDialog with the
// widgets, size and title of Timbrola's first frame (three disabled push
// buttons and the status line, laid out from the same dialog template in
// the same dialog units), and nothing else.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstring>

#include "platform/qt/dialog_units.h"
#include "platform/resources.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const DialogTemplate& dialog = *FindDialogTemplate(ApplicationResources, "Timbrola");
    QDialog window;
    window.setWindowTitle(QString::fromUtf8(dialog.caption));
    const platform::DialogUnits units = platform::DialogUnitsOf(window.font());
    window.setFixedSize(platform::ToPixels(units, dialog.width, dialog.height));
    for (int i = 0; i < dialog.itemCount; ++i) {
        const DialogItemTemplate& item = dialog.items[i];
        QWidget* control = std::strcmp(item.className, "BUTTON") == 0
                               ? static_cast<QWidget*>(new QPushButton(QString::fromUtf8(item.text), &window))
                               : new QLabel(QString::fromUtf8(item.text), &window);
        control->setGeometry(platform::ToPixels(units, item.x, item.y, item.width, item.height));
        control->setEnabled(std::strcmp(item.className, "BUTTON") != 0);
    }
    window.show();
    return application.exec();
}
