// The bare dialog, as Qt builds it with no layer of the program's between.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstring>

#include "bench/startup/bare_dialog.h"
#include "platform/qt/dialog_units.h"
#include "platform/resources.h"

int RunBareDialog(int argc, char** argv) {
    QApplication application(argc, argv);
    const DialogTemplate& dialog = *FindDialogTemplate(ApplicationResources, "Timbrola");
    QDialog window;
    window.setWindowTitle(QString::fromUtf8(dialog.caption));
    // Dialog units come from the window's font, so the window must exist before template sizes
    // become pixels.
    const platform::DialogUnits units = platform::DialogUnitsOf(window.font());
    window.setFixedSize(platform::ToPixels(units, dialog.width, dialog.height));
    for (int i = 0; i < dialog.itemCount; ++i) {
        const DialogItemTemplate& item = dialog.items[i];
        // The window, as parent, deletes each control; an item of a class other than BUTTON
        // becomes a label.
        QWidget* control = std::strcmp(item.className, "BUTTON") == 0
                               ? static_cast<QWidget*>(new QPushButton(QString::fromUtf8(item.text), &window))
                               : new QLabel(QString::fromUtf8(item.text), &window);
        control->setGeometry(platform::ToPixels(units, item.x, item.y, item.width, item.height));
        // strcmp gives 0 for BUTTON, so push buttons are disabled and labels stay enabled.
        control->setEnabled(std::strcmp(item.className, "BUTTON") != 0);
    }
    // Shown after the loop because Qt leaves a child added to an already visible parent hidden
    // until it is shown itself.
    window.show();
    return application.exec();
}
