// The sound calls are made on the dialog's thread only; the loading thread
// hands its result over through join(), so nothing else is shared.
#include "platform/modules/loaded_sound.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "platform/modules/module_entries.h"
#include "platform/modules/module_file.h"
#include "platform/winapi.h"

namespace platform {
namespace {

class SoundModule {
public:
    // Joins a load still running when the process exits.
    ~SoundModule() { Finish(); }

    void LoadInBackground() {
        if (attempted_) return;
        attempted_ = true;
        try {
            loading_ = std::thread([this] { Load(); });
        } catch (const std::system_error&) {
            attempted_ = false;  // no thread to be had: the first sound loads it
        }
    }

    void Finish() {
        if (loading_.joinable()) loading_.join();
    }

    // The entry, loading the module now if it was not loaded yet; nullptr
    // when it can't be loaded.
    const SoundModuleEntry* Entry() {
        if (!attempted_) {
            attempted_ = true;
            Load();
        }
        Finish();
        if (!entry_ && !reported_) {
            reported_ = true;
            std::fprintf(stderr, "%s: no sound: %s\n", program_invocation_name, error_.c_str());
        }
        return entry_;
    }

private:
    void Load() {
        const ModuleEntry module = OpenModule(ProgramDirectory(), SoundModuleFile, SoundModuleEntryName);
        entry_ = static_cast<const SoundModuleEntry*>(module.record);
        error_ = module.error;
        if (entry_) entry_->prepare();
    }

    bool attempted_ = false;
    bool reported_ = false;
    std::thread loading_;
    const SoundModuleEntry* entry_ = nullptr;  // written by Load, read after Finish
    std::string error_;
};

SoundModule& TheSoundModule() {
    static SoundModule module;
    return module;
}

}  // namespace

bool SoundModulePresent() {
    return !FindModule(ProgramDirectory(), SoundModuleFile).empty();
}

void LoadSoundInBackground() {
    TheSoundModule().LoadInBackground();
}

void FinishLoadingSound() {
    TheSoundModule().Finish();
}

}  // namespace platform

BOOL sndPlaySound(LPCSTR fileName, UINT flags) {
    const SoundModuleEntry* sound = platform::TheSoundModule().Entry();
    return sound ? sound->playFile(fileName, flags) : FALSE;
}

BOOL MessageBeep(UINT type) {
    const SoundModuleEntry* sound = platform::TheSoundModule().Entry();
    return sound ? sound->beep(type) : FALSE;
}
