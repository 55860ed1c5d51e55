// sndPlaySound and MessageBeep: WAVE files and theme sounds decoded, then
// played on the default device; the default sound is the theme's "bell", or
// the built-in tone where no theme is installed. Where no device plays a
// warning or the default sound, the front end rings its own bell instead.
#include "platform/dialog/dialog_manager.h"
#include "platform/sound/audio_session.h"
#include "platform/sound/decoded_sound.h"
#include "platform/sound/default_tone.h"
#include "platform/sound/sound_file_reader.h"
#include "platform/sound/theme_sound.h"
#include "platform/winapi.h"

#include <memory>
#include <string_view>
#include <utility>

using platform::AudioSession;
using platform::SoundSource;

namespace {

std::unique_ptr<SoundSource> ThemeSound(std::string_view name) {
    const auto file = platform::FindThemeSound(name);
    return file ? platform::OpenSoundFile(*file) : nullptr;
}

std::unique_ptr<SoundSource> DefaultSound() {
    auto bell = ThemeSound("bell");
    return bell ? std::move(bell) : platform::InMemory(platform::DefaultTone());
}

// For the sounds that tell the user something, not for the instruments' own files.
bool PlayOrRingTheBell(std::unique_ptr<SoundSource> sound, bool waitForEnd) {
    if (AudioSession::Instance().Play(std::move(sound), waitForEnd)) return true;
    platform::DialogManager::Current().RingBell();
    return false;
}

}  // namespace

BOOL sndPlaySound(LPCSTR fileName, UINT flags) {
    if (!fileName) return FALSE;
    // Streamed as it plays, to its end, in the same small memory whatever its length.
    if (auto sound = platform::OpenSoundFile(fileName)) {
        return AudioSession::Instance().Play(std::move(sound), true) ? TRUE : FALSE;
    }
    if (!(flags & SND_NODEFAULT)) PlayOrRingTheBell(DefaultSound(), true);
    return FALSE;
}

BOOL MessageBeep(UINT type) {
    std::unique_ptr<SoundSource> sound;
    if (type == MB_ICONEXCLAMATION) sound = ThemeSound("dialog-warning");
    if (!sound) sound = DefaultSound();
    // Like the warning sound of a desktop, it plays on while the caller goes on.
    return PlayOrRingTheBell(std::move(sound), false) ? TRUE : FALSE;
}
