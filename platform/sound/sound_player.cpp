// sndPlaySound and MessageBeep: WAVE files decoded and played on the sound
// server, or SDL's default device where there is none; the warning and the
// default sound ("dialog-warning", "bell") are event sounds of the desktop's
// sound theme, played by libcanberra, and silent when the desktop has event
// sounds switched off. Where the theme has
// no such sound, or libcanberra cannot play, the built-in tone plays on the
// default device; where no device plays it, the front end rings its own bell.
#include "platform/dialog/dialog_manager.h"
#include "platform/sound/audio_session.h"
#include "platform/sound/decoded_sound.h"
#include "platform/sound/default_tone.h"
#include "platform/sound/desktop_sound_settings.h"
#include "platform/sound/event_sounds.h"
#include "platform/sound/sound_file_reader.h"
#include "platform/winapi.h"

#include <initializer_list>
#include <utility>

using platform::AudioSession;
using platform::EventSoundOutcome;
using platform::EventSounds;

namespace {

// The first of the event sounds the theme chain has, in the order given.
// False only when nothing at all was heard; with event sounds switched off
// nothing is meant to be, so that is true.
bool PlayEventSound(std::initializer_list<const char*> eventIds, bool waitForEnd) {
    const platform::DesktopSoundSettings settings = platform::ReadDesktopSoundSettings();
    if (!settings.eventSounds) return true;
    for (const char* eventId : eventIds) {
        const EventSoundOutcome outcome = EventSounds::Instance().Play(eventId, settings.themeName, waitForEnd);
        if (outcome == EventSoundOutcome::Played) return true;
        if (outcome == EventSoundOutcome::NotPlayable) break;
    }
    if (AudioSession::Instance().Play(platform::InMemory(platform::DefaultTone()), waitForEnd)) return true;
    platform::DialogManager::Current().RingBell();
    return false;
}

}  // namespace

BOOL sndPlaySound(LPCSTR fileName, UINT flags) {
    if (!fileName) return FALSE;
    // A warning still playing ends first, as sounds of the device's own do.
    EventSounds::Instance().WaitForPrevious();
    // Streamed as it plays, to its end, in the same small memory whatever its length.
    if (auto sound = platform::OpenSoundFile(fileName)) {
        return AudioSession::Instance().Play(std::move(sound), true) ? TRUE : FALSE;
    }
    if (!(flags & SND_NODEFAULT)) PlayEventSound({"bell"}, true);
    return FALSE;
}

BOOL MessageBeep(UINT type) {
    // Like the warning sound of a desktop, it plays on while the caller goes on.
    const bool heard = type == MB_ICONEXCLAMATION ? PlayEventSound({"dialog-warning", "bell"}, false)
                                                  : PlayEventSound({"bell"}, false);
    return heard ? TRUE : FALSE;
}
