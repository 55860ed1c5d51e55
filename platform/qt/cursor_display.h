// The pointer over the program's windows: the dialog manager's cursor as
// Qt's override cursor, on the display at once, because the dialog may
// block right after setting it (the hourglass of the preparation pass).
#pragma once

#include "platform/frontend.h"

namespace platform {

class CursorDisplay {
public:
    CursorDisplay() = default;
    CursorDisplay(const CursorDisplay&) = delete;
    CursorDisplay& operator=(const CursorDisplay&) = delete;
    // Removes the override cursor.
    ~CursorDisplay();

    // Shows shape, or no pointer at all while !visible.
    void Show(CursorShape shape, bool visible);

private:
    bool overriding_ = false;
};

}  // namespace platform
