// Each call passed on unchanged.
#include "tests/qt/forwarding_front_end.h"

// Holds a reference to another front end and hands the six calls straight to it, in the order they
// come. It keeps no other state and does not own the target, which must therefore outlive it and
// any class derived from it.
ForwardingFrontEnd::ForwardingFrontEnd(platform::FrontEnd& shown) : shown_(shown) {}

void ForwardingFrontEnd::WindowCreated(const platform::WindowView& window) {
    shown_.WindowCreated(window);
}

void ForwardingFrontEnd::WindowShown(const platform::WindowView& window) {
    shown_.WindowShown(window);
}

void ForwardingFrontEnd::WindowChanged(const platform::WindowView& window) {
    shown_.WindowChanged(window);
}

void ForwardingFrontEnd::WindowDestroyed(platform::WindowId window) {
    shown_.WindowDestroyed(window);
}

void ForwardingFrontEnd::CursorChanged(platform::CursorShape shape, bool visible) {
    shown_.CursorChanged(shape, visible);
}

void ForwardingFrontEnd::WaitForInput(std::optional<std::chrono::milliseconds> timeout) {
    shown_.WaitForInput(timeout);
}
