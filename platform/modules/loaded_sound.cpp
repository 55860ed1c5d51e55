/*
 * Sends the two Windows sound calls to whichever SoundCalls object is bound, and serves them from
 * a module loaded on demand. A SoundSession sets the binding; each LoadedSound call then goes
 * through Entry, which loads the module or waits for a load in progress. Without an entry the call
 * returns FALSE.
 */
#include "platform/modules/loaded_sound.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/modules/module_entries.h"
#include "platform/modules/module_file.h"
#include "platform/winapi.h"

namespace platform {
namespace {

// The sound of the innermost SoundSession; nullptr outside every session.
SoundCalls* boundSound = nullptr;

void RingBell(void* frontEnd) {
    static_cast<FrontEnd*>(frontEnd)->RingBell();
}

}  // namespace

SoundSession::SoundSession(SoundCalls& sound) : previous_(boundSound) {
    boundSound = &sound;
}

SoundSession::~SoundSession() {
    // Sessions must end in reverse order: with B opened inside an outermost A, B's end brings back
    // A, and A's end nullptr.
    boundSound = previous_;
}

bool SoundModulePresent() {
    return !FindModule(ProgramDirectory(), SoundModuleFile).empty();
}

LoadedSound::LoadedSound(FrontEnd& bell) : bell_(bell) {}

LoadedSound::~LoadedSound() {
    // Joined first, so service_ is final when read and no joinable thread is left to be destroyed,
    // which would end the program.
    FinishLoading();
    if (service_) entry_->close(service_);
}

void LoadedSound::LoadInBackground() {
    if (attempted_) return;
    attempted_ = true;
    try {
        loading_ = std::thread([this] { Load(); });
    } catch (const std::system_error&) {
        attempted_ = false;  // no thread to be had: the first sound loads it
    }
}

void LoadedSound::FinishLoading() {
    if (loading_.joinable()) loading_.join();
}

void LoadedSound::Load() {
    const ModuleEntry module = OpenModule(ProgramDirectory(), SoundModuleFile, SoundModuleEntryName);
    const auto* entry = static_cast<const SoundModuleEntry*>(module.record);
    if (!entry) {
        error_ = module.error;
        return;
    }
    if (entry->version != SoundModuleVersion) {
        error_ = "the sound module was built for another version of the program";
        return;
    }
    service_ = entry->open(&RingBell, &bell_);
    if (!service_) {
        error_ = "the sound module could not start";
        return;
    }
    // Set only once the service is open, so a non-null entry_ means service_ can be used.
    entry_ = entry;
    entry_->prepare(service_);
}

const SoundModuleEntry* LoadedSound::Entry() {
    // Reached when no load was started ahead or no thread could be made; a failed load is not
    // tried again.
    if (!attempted_) {
        attempted_ = true;
        Load();
    }
    // After the join, what the loading thread wrote can be read here; later calls find nothing to
    // join.
    FinishLoading();
    if (!entry_ && !reported_) {
        reported_ = true;
        std::fprintf(stderr, "%s: no sound: %s\n", program_invocation_name, error_.c_str());
    }
    return entry_;
}

int LoadedSound::PlayFile(const char* fileName, unsigned int flags) {
    const SoundModuleEntry* sound = Entry();
    return sound ? sound->playFile(service_, fileName, flags) : FALSE;
}

int LoadedSound::Beep(unsigned int type) {
    const SoundModuleEntry* sound = Entry();
    return sound ? sound->beep(service_, type) : FALSE;
}

}  // namespace platform

BOOL sndPlaySound(LPCSTR fileName, UINT flags) {
    return platform::boundSound ? platform::boundSound->PlayFile(fileName, flags) : FALSE;
}

BOOL MessageBeep(UINT type) {
    return platform::boundSound ? platform::boundSound->Beep(type) : FALSE;
}
