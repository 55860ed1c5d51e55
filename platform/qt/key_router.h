// The keyboard of one window: every key typed into it or any of its
// controls goes to the dialog manager as a dialog key or nowhere, so Qt
// itself never presses, closes or moves the focus on a key.
#pragma once

#include <optional>

#include "platform/qt/window_input_filter.h"

namespace platform {

// The dialog key a key press stands for; empty for keys a dialog ignores.
[[nodiscard]] std::optional<DialogKey> DialogKeyOf(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

class KeyRouter : public WindowInputFilter {
public:
    // Routes the keys of window and of every widget inside it.
    KeyRouter(QWidget& window, WindowId id, InputDelivery& input);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace platform
