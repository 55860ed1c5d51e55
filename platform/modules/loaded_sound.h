// The program's sound calls, sndPlaySound and MessageBeep, and the sound
// module that serves them for a run. The run owns the loaded module and
// binds it with a SoundSession, as a DialogSession binds a dialog manager;
// outside every session the calls are silent and return FALSE.
#pragma once

#include <string>
#include <thread>

#include "platform/frontend.h"

struct SoundModuleEntry;

namespace platform {

// What sndPlaySound and MessageBeep call.
class SoundCalls {
public:
    virtual int PlayFile(const char* fileName, unsigned int flags) = 0;
    virtual int Beep(unsigned int type) = 0;

protected:
    ~SoundCalls() = default;
};

// For its life, sndPlaySound and MessageBeep reach sound, which must outlive
// it; the calls reached before come back when it ends.
class SoundSession {
public:
    explicit SoundSession(SoundCalls& sound);
    ~SoundSession();
    SoundSession(const SoundSession&) = delete;
    SoundSession& operator=(const SoundSession&) = delete;

private:
    SoundCalls* previous_;
};

// True when the sound module's file is where the program looks for it.
bool SoundModulePresent();

// The sound module and its sound service. The module is loaded by the first
// sound, or ahead of it on a thread of its own; a module that is present
// but cannot be loaded leaves the run silent, said once on standard error.
// Sound calls come from the dialog's thread only; the loading thread hands
// its result over through join(), so nothing else is shared.
class LoadedSound final : public SoundCalls {
public:
    // Where nothing could be heard, bell rings; it must outlive this.
    explicit LoadedSound(FrontEnd& bell);
    // Waits for a load still running, then closes the service.
    ~LoadedSound();
    LoadedSound(const LoadedSound&) = delete;
    LoadedSound& operator=(const LoadedSound&) = delete;

    // Starts loading the module and preparing its output on a thread of its
    // own; the next sound waits for it. Does nothing the second time.
    void LoadInBackground();

    int PlayFile(const char* fileName, unsigned int flags) override;
    int Beep(unsigned int type) override;

private:
    void Load();
    void FinishLoading();
    // The module's entry with an open service, loading it now if it was not
    // loaded yet; nullptr when it can't be loaded.
    const SoundModuleEntry* Entry();

    FrontEnd& bell_;
    bool attempted_ = false;
    bool reported_ = false;
    std::thread loading_;
    // Written by Load, read after FinishLoading.
    const SoundModuleEntry* entry_ = nullptr;
    void* service_ = nullptr;
    std::string error_;
};

}  // namespace platform
