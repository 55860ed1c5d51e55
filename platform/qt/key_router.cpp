// Maps Qt key events to dialog keys and swallows every key event.
#include "platform/qt/key_router.h"

#include <QKeyEvent>
#include <QWidget>

namespace platform {

std::optional<DialogKey> DialogKeyOf(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool plain = (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    switch (key) {
    case Qt::Key_Tab:
        if (!plain) return std::nullopt;
        return held & Qt::ShiftModifier ? DialogKey::ShiftTab : DialogKey::Tab;
    case Qt::Key_Backtab:  // Shift+Tab as most keyboards deliver it
        return plain ? std::optional(DialogKey::ShiftTab) : std::nullopt;
    case Qt::Key_F4:
        return held == Qt::AltModifier && !autoRepeat ? std::optional(DialogKey::AltF4) : std::nullopt;
    // Held, an arrow moves on through its group, as Tab does through the tab stops.
    case Qt::Key_Left:
        return plain ? std::optional(DialogKey::Left) : std::nullopt;
    case Qt::Key_Right:
        return plain ? std::optional(DialogKey::Right) : std::nullopt;
    case Qt::Key_Up:
        return plain ? std::optional(DialogKey::Up) : std::nullopt;
    case Qt::Key_Down:
        return plain ? std::optional(DialogKey::Down) : std::nullopt;
    default:
        break;
    }
    // A held key presses, closes or dismisses once.
    if (!plain || autoRepeat) return std::nullopt;
    switch (key) {
    case Qt::Key_Space:
        return DialogKey::Space;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return DialogKey::Enter;
    case Qt::Key_Escape:
        return DialogKey::Escape;
    default:
        return std::nullopt;
    }
}

KeyRouter::KeyRouter(QWidget& window, WindowId id, InputDelivery& input) : WindowInputFilter(window, id, input) {
    for (QWidget* inside : window.findChildren<QWidget*>())
        inside->installEventFilter(this);
}

bool KeyRouter::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepted, so no shortcut or mnemonic of Qt's acts on the key.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto* press = static_cast<const QKeyEvent*>(event);
        if (const auto key = DialogKeyOf(press->key(), press->modifiers(), press->isAutoRepeat())) {
            const WindowId id = Id();
            Input().Deliver([id, key](DialogInput& dialogs) { dialogs.Key(id, *key); });
        }
        return true;
    }
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

}  // namespace platform
