// The headless front end: paints on the first idle wait, then plays its script.
#include "platform/headless/headless_front_end.h"

#include <algorithm>
#include <thread>

namespace platform {

HeadlessFrontEnd::HeadlessFrontEnd(std::vector<Step> steps) : steps_(std::move(steps)) {}

void HeadlessFrontEnd::WindowCreated(const WindowView&) {}

void HeadlessFrontEnd::WindowShown(const WindowView& window) {
    unpainted_.push_back(window.id);
}

void HeadlessFrontEnd::WindowChanged(const WindowView&) {}

void HeadlessFrontEnd::WindowDestroyed(WindowId window) {
    std::erase(unpainted_, window);
}

void HeadlessFrontEnd::CursorChanged(CursorShape shape, bool visible) {
    cursorChanges_.emplace_back(shape, visible);
}

void HeadlessFrontEnd::WaitForInput(std::optional<std::chrono::milliseconds> timeout) {
    DialogManager& manager = DialogManager::Instance();
    if (!unpainted_.empty()) {
        for (WindowId id : unpainted_) {
            if (auto view = manager.Window(id)) firstFrames_.emplace(id, *view);
            manager.Painted(id);
        }
        unpainted_.clear();
        return;
    }
    if (timeout) {
        std::this_thread::sleep_for(*timeout);
        return;
    }
    if (nextStep_ == steps_.size()) throw ScriptEnded();
    steps_[nextStep_++](manager);
}

}  // namespace platform
