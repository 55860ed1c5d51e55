// Builds the dialog's widgets once and keeps them in line with its view.
#include "platform/qt/dialog_window.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/qt/accessible_roles.h"
#include "platform/qt/focus_cue.h"
#include "platform/qt/frame_events.h"
#include "platform/qt/key_router.h"

namespace platform {
namespace {

// Creates one child widget per control in the constructor, then mirrors each later view onto those
// same widgets through Apply. controls_ and view_.controls are matched by index, so a new view
// must list the same controls in the same order. Clicks, keys and frame requests leave through
// InputDelivery, and their outcome comes back as another Apply. Layout takes its geometry from
// view_ and runs at construction and on a font change, so Apply alone does not move controls.
Qt::WindowFlags FrameFlags(const WindowView& view) {
    // CustomizeWindowHint turns off Qt's default set of frame hints, so a box appears in the flags
    // just when the view has it.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (view.hasSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (view.hasMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if (view.hasMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

QWidget* CreateControl(const ControlView& control, WindowId window, QWidget& parent, InputDelivery& input) {
    if (control.kind == ControlKind::PushButton) {
        auto* button = new QPushButton(&parent);
        button->setAutoDefault(false);
        // Clicks move the focus through the dialog manager, not by Qt.
        button->setFocusPolicy(Qt::NoFocus);
        // The id is copied because the connection outlives the control reference; input is held by
        // reference and must outlive the button.
        const int id = control.id;
        QObject::connect(button, &QPushButton::clicked, &parent, [window, id, &input] { input.Click(window, id); });
        return button;
    }
    auto* label = new QLabel(&parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

void ApplyText(QWidget& widget, const ControlView& control) {
    const QString text = QString::fromStdString(control.text);
    if (auto* button = qobject_cast<QPushButton*>(&widget)) {
        // An ampersand is shown, not taken as a mnemonic Qt would act on.
        QString escaped = text;
        escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (button->text() != escaped) button->setText(escaped);
    } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
        if (label->text() != text) label->setText(text);
    }
    if (widget.accessibleName() != text) widget.setAccessibleName(text);
}

}  // namespace

DialogWindow::DialogWindow(const WindowView& view, InputDelivery& input) : view_(view) {
    setWindowFlags(FrameFlags(view));
    for (const ControlView& control : view.controls)
        controls_.push_back(CreateControl(control, view.id, *this, input));
    if (!view.controls.empty() && view.controls.back().kind == ControlKind::StaticText)
        MarkStatusLine(*static_cast<QLabel*>(controls_.back()));
    new FrameEvents(*this, view.id, input);
    // KeyRouter's constructor filters the child widgets it finds at that moment, so the controls
    // have to exist already.
    new KeyRouter(*this, view.id, input);
    Layout();
    Apply(view);
}

void DialogWindow::Apply(const WindowView& view) {
    view_ = view;
    const QString caption = QString::fromStdString(view.caption);
    if (windowTitle() != caption) setWindowTitle(caption);
    if (accessibleName() != caption) setAccessibleName(caption);

    // Stays the window itself when no control has a visible focus, which takes the focus off the
    // buttons.
    QWidget* focusTarget = this;
    for (std::size_t i = 0; i < controls_.size() && i < view.controls.size(); ++i) {
        const ControlView& control = view.controls[i];
        QWidget& widget = *controls_[i];
        ApplyText(widget, control);
        if (widget.isEnabled() != control.enabled) widget.setEnabled(control.enabled);
        // isVisibleTo answers as if the window were shown. isVisible would be false for every
        // control until then, and the comparison would mean nothing.
        if (widget.isVisibleTo(this) != control.visible) widget.setVisible(control.visible);
        if (control.id == view.focusedControl && view.FocusVisible()) focusTarget = &widget;
    }
    if (focusWidget() != focusTarget) focusTarget->setFocus(Qt::TabFocusReason);
    ShowFocusCue(*this);

    // Just the minimized bit changes, so a maximized state survives. FrameEvents ignores the
    // resulting event because it is not spontaneous.
    if (isMinimized() != view.minimized)
        setWindowState(view.minimized ? windowState() | Qt::WindowMinimized : windowState() & ~Qt::WindowMinimized);
}

bool DialogWindow::focusNextPrevChild(bool) {
    return true;
}

void DialogWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) Layout();
    QWidget::changeEvent(event);
}

void DialogWindow::Layout() {
    const DialogUnits units = DialogUnitsOf(font());
    const QSize size = ToPixels(units, view_.width, view_.height);
    if (view_.resizable) {
        resize(size);
    } else {
        setFixedSize(size);
    }
    if (!view_.placedByWindowManager) move(ToPixels(units, view_.x, view_.y, 0, 0).topLeft());
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const ControlView& control = view_.controls[i];
        controls_[i]->setGeometry(ToPixels(units, control.x, control.y, control.width, control.height));
    }
}

}  // namespace platform
