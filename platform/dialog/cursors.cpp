// The system cursors as fixed handles, one per shape.
#include "platform/dialog/cursors.h"

#include <cstdint>

// Translates between system cursor names, handles and shapes; a handle is the address of one
// static object per shape, so equal shapes give equal handles.
struct CursorHandle {
    platform::CursorShape shape;
};

namespace platform {
namespace {

constexpr CursorHandle ArrowCursor{CursorShape::Arrow};
constexpr CursorHandle WaitCursor{CursorShape::Wait};

}  // namespace

HCURSOR SystemCursor(LPCSTR cursorName) {
    if (cursorName == IDC_ARROW) return &ArrowCursor;
    if (cursorName == IDC_WAIT) return &WaitCursor;
    return nullptr;
}

CursorShape ShapeOfCursor(HCURSOR cursor) {
    return cursor ? cursor->shape : CursorShape::None;
}

HCURSOR CursorOfShape(CursorShape shape) {
    switch (shape) {
    case CursorShape::Arrow:
        return &ArrowCursor;
    case CursorShape::Wait:
        return &WaitCursor;
    // None falls through to the nullptr below, which ShapeOfCursor turns back into None.
    case CursorShape::None:
        break;
    }
    return nullptr;
}

}  // namespace platform
