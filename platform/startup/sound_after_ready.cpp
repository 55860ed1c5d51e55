#include "platform/startup/sound_after_ready.h"

#include "platform/modules/loaded_sound.h"

namespace platform {

void SoundAfterReady::CursorChanged(CursorShape shape, bool visible) {
    Shown().CursorChanged(shape, visible);
    if (shape == CursorShape::Wait) busyShown_ = true;
    if (shape == CursorShape::Arrow && busyShown_) busyOver_ = true;
}

void SoundAfterReady::WaitForInput(std::optional<std::chrono::milliseconds> timeout) {
    if (busyOver_ && !loading_) {
        // The ready frame goes to the screen first; input that came meanwhile is delivered too.
        Shown().WaitForInput(std::chrono::milliseconds(0));
        LoadSoundInBackground();
        loading_ = true;
        return;
    }
    Shown().WaitForInput(timeout);
}

}  // namespace platform
