// Pushes what Qt has queued for the display server (a frame, a cursor) to
// it now, for when the event loop is about to be blocked.
#pragma once

namespace platform {

// Sends every queued request to the X server; elsewhere nothing is queued.
void FlushDisplay();

}  // namespace platform
