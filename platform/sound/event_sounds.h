// Event sounds ("dialog-warning", "bell") of the desktop's sound theme,
// played by libcanberra as desktops play theirs: found in the theme, the
// themes it inherits and the default theme, and played by the desktop's
// sound server.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

struct ca_context;

namespace platform {

enum class EventSoundOutcome {
    Played,       // started, and when waited for, ended
    NotInTheme,   // no sound of that name in the theme chain
    NotPlayable,  // libcanberra could not play it: no backend, no server
};

// Used from one thread at a time; libcanberra reports the end of a sound on
// a thread of its own.
class EventSounds {
public:
    EventSounds() = default;
    // A sound still playing is let end, as WaitForPrevious does.
    ~EventSounds();
    EventSounds(const EventSounds&) = delete;
    EventSounds& operator=(const EventSounds&) = delete;

    // Plays the sound of eventId in the named theme once the previous one has
    // ended. With waitForEnd, returns after it has ended, or been cut off at
    // the longest wait.
    EventSoundOutcome Play(const char* eventId, const std::string& themeName, bool waitForEnd);

    // Waits for a sound started without waiting to end; one still playing at
    // the longest wait, or at cutOffAt, is cut off.
    void WaitForPrevious(std::chrono::steady_clock::time_point cutOffAt = std::chrono::steady_clock::time_point::max());

private:
    bool Open();
    void Close();
    static void Ended(ca_context* context, std::uint32_t id, int error, void* self);

    ca_context* context_ = nullptr;
    std::uint32_t lastId_ = 0;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::uint32_t playing_ = 0;  // the id of the sound not ended yet; 0 for none
};

}  // namespace platform
