// Each call passed on unchanged.
#include "platform/dialog/forwarding_front_end.h"

namespace platform {

// Only a reference is kept, so the front end passed in must outlive this one.
ForwardingFrontEnd::ForwardingFrontEnd(FrontEnd& shown) : shown_(shown) {}

void ForwardingFrontEnd::WindowCreated(const WindowView& window) {
    shown_.WindowCreated(window);
}

void ForwardingFrontEnd::ShowWindow(const WindowView& window) {
    shown_.ShowWindow(window);
}

void ForwardingFrontEnd::WindowChanged(const WindowView& window) {
    shown_.WindowChanged(window);
}

void ForwardingFrontEnd::WindowDestroyed(WindowId window) {
    shown_.WindowDestroyed(window);
}

void ForwardingFrontEnd::CursorChanged(CursorShape shape, bool visible) {
    shown_.CursorChanged(shape, visible);
}

// Blocks inside the shown front end, which delivers input to the DialogInput it was handed itself;
// nothing comes back through this object.
void ForwardingFrontEnd::WaitForInput(std::optional<std::chrono::milliseconds> timeout) {
    shown_.WaitForInput(timeout);
}

}  // namespace platform
