// Fills a QMessageBox from the view and routes its input.
#include "platform/qt/message_box_window.h"

#include <QPushButton>

#include "platform/qt/focus_cue.h"
#include "platform/qt/frame_events.h"
#include "platform/qt/key_router.h"

namespace platform {
namespace {

QMessageBox::Icon IconOf(MessageIcon icon) {
    return icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon;
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(const WindowView& view, QWidget* owner, InputDelivery& input)
    : QMessageBox(owner), id_(view.id), input_(input) {
    const QString caption = QString::fromStdString(view.caption);
    setWindowTitle(caption);
    setAccessibleName(caption);
    setIcon(IconOf(view.icon));
    setTextFormat(Qt::PlainText);
    // QMessageBox's own setWindowModality makes a window-modal box a sheet,
    // which Wayland compositors show with no title bar or frame; a box keeps
    // the type of a stock one, a dialog with its owner as transient parent.
    QWidget::setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    for (const ControlView& control : view.controls) {
        const QString text = QString::fromStdString(control.text);
        if (control.kind == ControlKind::StaticText) {
            setText(text);
            setAccessibleDescription(text);
            continue;
        }
        QPushButton* button = addButton(text, QMessageBox::AcceptRole);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(text);
        buttons_.emplace_back(control.id, button);
    }
    new FrameEvents(*this, view.id, input);
    new KeyRouter(*this, view.id, input);
    Apply(view);
}

void MessageBoxWindow::Apply(const WindowView& view) {
    QWidget* focusTarget = this;
    for (const auto& [id, button] : buttons_) {
        const ControlView* control = view.Control(id);
        if (!control) continue;
        if (button->isEnabled() != control->enabled) button->setEnabled(control->enabled);
        if (id == view.focusedControl && view.FocusVisible()) focusTarget = button;
    }
    if (focusWidget() != focusTarget) focusTarget->setFocus(Qt::TabFocusReason);
    ShowFocusCue(*this);
}

void MessageBoxWindow::setVisible(bool visible) {
    if (visible || !isVisible()) {
        QMessageBox::setVisible(visible);
        return;
    }
    const WindowId id = id_;
    for (const auto& [controlId, button] : buttons_) {
        if (clickedButton() != button) continue;
        input_.Click(id, controlId);
        return;
    }
    input_.Deliver([id](DialogInput& dialogs) { dialogs.SystemCommand(id, SC_CLOSE); });
}

bool MessageBoxWindow::focusNextPrevChild(bool) {
    return true;
}

}  // namespace platform
