// What the program finds in its two run-time modules: one entry record each,
// exported under a name that carries the record's version, so that a module
// left over from another build is refused instead of called wrongly.
//
// The sound module holds libpulse, SDL2, libsndfile, ALSA, libcanberra and GIO, which
// start-up never needs; the terminal module holds ncurses, needed only where
// no display opens. Neither is loaded before it is needed.
#pragma once

#include <string>

namespace platform {
class DialogInput;
class FrontEnd;
}  // namespace platform

extern "C" {

// libtimbrola-sound.so: the program's sound calls, in C terms.
struct SoundModuleEntry {
    int (*prepare)();                                           // connects to the sound server or starts SDL's audio
    int (*playFile)(const char* fileName, unsigned int flags);  // sndPlaySound
    int (*beep)(unsigned int type);                             // MessageBeep
};

// libtimbrola-terminal.so: the ncurses front end, built on the dialog layer
// of the program that loads it (the program exports that layer to it), so
// its record speaks C++.
struct TerminalModuleEntry {
    // A front end the caller deletes, feeding dialogs, when standard input
    // and output are a terminal curses can drive; nullptr otherwise.
    platform::FrontEnd* (*open)(platform::DialogInput& dialogs);
    // Why open gave nullptr, as the end of a sentence.
    std::string (*whyNone)();
};
}

namespace platform {

inline constexpr const char* SoundModuleFile = "libtimbrola-sound.so";
inline constexpr const char* SoundModuleEntryName = "timbrola_sound_entry_1";
inline constexpr const char* TerminalModuleFile = "libtimbrola-terminal.so";
inline constexpr const char* TerminalModuleEntryName = "timbrola_terminal_entry_1";

}  // namespace platform
