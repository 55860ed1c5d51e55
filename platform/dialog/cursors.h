// The system cursors: the handles LoadCursor gives and the shapes they show.
#pragma once

#include "platform/frontend.h"
#include "platform/winapi.h"

namespace platform {

// The system cursor with that identifier (IDC_ARROW, IDC_WAIT); nullptr if unknown.
[[nodiscard]] HCURSOR SystemCursor(LPCSTR cursorName);
// The shape a cursor handle shows; nullptr shows none.
[[nodiscard]] CursorShape ShapeOfCursor(HCURSOR cursor);
// The handle of a shape; nullptr for CursorShape::None.
[[nodiscard]] HCURSOR CursorOfShape(CursorShape shape);

}  // namespace platform
