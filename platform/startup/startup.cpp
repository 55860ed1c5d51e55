// Start-up: the run's dialog manager, front end and sound are made here and
// bound for the run, then WinMain runs on them. A desktop window where a
// display can be opened, else the terminal, else nothing can show the
// dialog; a missing module stops the program as a missing library would.
#include "platform/startup/startup.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/dialog/dialog_manager.h"
#include "platform/dialog/dialog_session.h"
#include "platform/modules/loaded_sound.h"
#include "platform/modules/module_entries.h"
#include "platform/modules/module_file.h"
#include "platform/resources.h"
#include "platform/startup/command_line.h"
#include "platform/startup/front_end_choice.h"
#include "platform/winapi.h"
#include "render/renderer.h"

namespace {

// The status of a program that can't be started for a missing part.
constexpr int MissingPartStatus = 127;

const char* ProgramName(int argc, char** argv) {
    return argc > 0 ? argv[0] : "timbrola";
}

}  // namespace

int StartProgram(int argc, char** argv) {
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) return *answered;
    if (!platform::SoundModulePresent()) {
        std::fprintf(stderr, "%s: cannot start: %s\n", ProgramName(argc, argv),
                     platform::MissingModuleMessage(platform::ProgramDirectory(), platform::SoundModuleFile).c_str());
        return MissingPartStatus;
    }
    platform::DialogManager manager;
    PhaseTable phases;
    const PhaseTableBinding boundPhases(phases);
    const platform::FrontEndOpening opening = platform::OpenFrontEnd(argc, argv, manager);
    if (!opening.frontEnd) {
        std::fprintf(stderr, opening.fatal ? "%s: cannot start: %s\n" : "%s: %s\n", ProgramName(argc, argv),
                     opening.whyNot.c_str());
        return opening.fatal ? MissingPartStatus : 1;
    }
    platform::FrontEnd& frontEnd = *opening.frontEnd;
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }

    platform::LoadedSound sound(frontEnd);
    const platform::SoundSession soundSession(sound);
    // The sound module loads on a thread of its own once the dialog is ready: start-up loads none of the
    // sound stack, and the first press finds it up.
    manager.WhenReady([&sound] { sound.LoadInBackground(); });
    const platform::DialogSession session(manager, frontEnd);
    ModuleInstance instance{&ApplicationResources};
    return WinMain(&instance, nullptr, commandLine.data(), SW_SHOWNORMAL);
}
