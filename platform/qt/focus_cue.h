// The focus cue of a window: always drawn, as a dialog's focus only ever
// moves by the dialog manager's keyboard rules (Qt would otherwise hide it
// until a key has been typed, and again after a mouse click).
#pragma once

class QWidget;

namespace platform {

// Makes the focused widget of window draw its focus cue.
void ShowFocusCue(QWidget& window);

}  // namespace platform
