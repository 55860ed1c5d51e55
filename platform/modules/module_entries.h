// What the program finds in its run-time modules: one entry record each, in
// C types only, exported under a name that carries the record's version and
// holding that version again, so that a module left over from another build
// is refused instead of called wrongly. A module reaches the program only
// through what its record is handed; the program exports nothing else.
//
// The sound module holds libpulse, SDL2, libsndfile, ALSA, libcanberra and
// GIO, which start-up never needs; the desktop module holds Qt, needed only
// where a display may open; the terminal module holds ncurses, needed only
// where none does. None is loaded before it is needed.
#pragma once

#include "platform/modules/front_end_records.h"

extern "C" {

// libtimbrola-sound.so: the program's sound calls, on a sound service the
// module makes for the program.
struct SoundModuleEntry {
    int version;  // SoundModuleVersion
    // A service that rings the front end's bell through ringBell(bellContext)
    // where nothing could be heard; nullptr when none could be made.
    void* (*open)(void (*ringBell)(void* bellContext), void* bellContext);
    // Starts the output the first sound will use; may run on another thread
    // before any other call on the service, never at the same time as one.
    void (*prepare)(void* service);
    int (*playFile)(void* service, const char* fileName, unsigned int flags);  // sndPlaySound
    int (*beep)(void* service, unsigned int type);                             // MessageBeep
    void (*close)(void* service);
};
}

namespace platform {

inline constexpr int SoundModuleVersion = 2;
inline constexpr const char* SoundModuleFile = "libtimbrola-sound.so";
inline constexpr const char* SoundModuleEntryName = "timbrola_sound_entry_2";
// The front-end modules' entries are FrontEndModuleEntry records.
inline constexpr int FrontEndModuleVersion = 2;
inline constexpr const char* QtModuleFile = "libtimbrola-qt.so";
inline constexpr const char* QtModuleEntryName = "timbrola_qt_entry_2";
inline constexpr const char* TerminalModuleFile = "libtimbrola-terminal.so";
inline constexpr const char* TerminalModuleEntryName = "timbrola_terminal_entry_2";

}  // namespace platform
