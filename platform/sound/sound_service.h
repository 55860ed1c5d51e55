// Everything one run plays sound with, and on it the program's two sound
// calls: WAVE files decoded and played on the sound server, or by SDL where
// there is none; the warning and the default sound as event sounds of the
// desktop's theme.
#pragma once

#include <memory>

namespace platform {

class SoundService {
public:
    // ringBell(bellContext) rings the front end's bell, for a warning or a
    // default sound no output could play.
    SoundService(void (*ringBell)(void* bellContext), void* bellContext);
    // Returns within about a second, whatever the output is doing: a sound
    // still playing is given until then, and an output that does not let go
    // is left behind for the process's exit.
    ~SoundService();
    SoundService(const SoundService&) = delete;
    SoundService& operator=(const SoundService&) = delete;

    // Connects to the sound server, or starts the output the first press
    // will use where there is none. May be called on another thread before
    // any other call, never at the same time as one.
    void Prepare();
    // sndPlaySound: plays the file to its end; TRUE (1) when it was heard,
    // FALSE (0) otherwise, after the default sound unless SND_NODEFAULT.
    int PlayFile(const char* fileName, unsigned int flags);
    // MessageBeep: starts the warning or the default sound and returns.
    int Beep(unsigned int type);

private:
    struct Outputs;
    std::unique_ptr<Outputs> outputs_;
};

}  // namespace platform
