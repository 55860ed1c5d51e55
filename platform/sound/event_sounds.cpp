// One libcanberra context for the run, opened on the first event sound.
// A context that failed to play is closed, so that the next event sound
// connects anew, to a server that may have come back.
#include "platform/sound/event_sounds.h"

#include "platform/sound/quiet_backends.h"

#include <canberra.h>

#include <algorithm>
#include <chrono>

namespace platform {
namespace {

// Longer than any event sound of a theme: past it a sound is cut off, so that
// a server that stopped answering holds the caller up no longer than that.
constexpr std::chrono::seconds LongestEventSound{10};

}  // namespace

EventSounds::~EventSounds() {
    WaitForPrevious();
    Close();
}

EventSoundOutcome EventSounds::Play(const char* eventId, const std::string& themeName, bool waitForEnd) {
    WaitForPrevious();
    if (!Open()) return EventSoundOutcome::NotPlayable;
    const std::uint32_t id = ++lastId_;
    {
        const std::lock_guard lock(mutex_);
        playing_ = id;
    }
    ca_proplist* properties = nullptr;
    int error = ca_proplist_create(&properties);
    if (error == CA_SUCCESS) {
        ca_proplist_sets(properties, CA_PROP_EVENT_ID, eventId);
        ca_proplist_sets(properties, CA_PROP_CANBERRA_XDG_THEME_NAME, themeName.c_str());
        error = ca_context_play_full(context_, id, properties, Ended, this);
        ca_proplist_destroy(properties);
    }
    if (error != CA_SUCCESS) {
        {
            const std::lock_guard lock(mutex_);
            playing_ = 0;
        }
        if (error == CA_ERROR_NOTFOUND) return EventSoundOutcome::NotInTheme;
        Close();
        return EventSoundOutcome::NotPlayable;
    }
    if (waitForEnd) WaitForPrevious();
    return EventSoundOutcome::Played;
}

void EventSounds::WaitForPrevious(std::chrono::steady_clock::time_point cutOffAt) {
    const auto deadline = std::min(cutOffAt, std::chrono::steady_clock::now() + LongestEventSound);
    std::unique_lock lock(mutex_);
    if (ended_.wait_until(lock, deadline, [this] { return playing_ == 0; })) return;
    const std::uint32_t id = playing_;
    playing_ = 0;
    // Unlocked: libcanberra may report the cancelled sound's end from within the call.
    lock.unlock();
    ca_context_cancel(context_, id);
}

bool EventSounds::Open() {
    if (context_) return true;
    SilenceAudioBackends();  // its ALSA backend reports a missing card on stderr otherwise
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) return false;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Timbrola", CA_PROP_APPLICATION_ID, TIMBROLA_APP_ID,
                            nullptr);
    if (ca_context_open(context) != CA_SUCCESS) {
        ca_context_destroy(context);
        return false;
    }
    context_ = context;
    return true;
}

void EventSounds::Close() {
    if (!context_) return;
    ca_context_destroy(context_);
    context_ = nullptr;
}

void EventSounds::Ended(ca_context*, std::uint32_t id, int, void* self) {
    auto& sounds = *static_cast<EventSounds*>(self);
    const std::lock_guard lock(sounds.mutex_);
    if (sounds.playing_ == id) sounds.playing_ = 0;
    sounds.ended_.notify_all();
}

}  // namespace platform
