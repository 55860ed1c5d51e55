#include "platform/startup/front_end_choice.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/modules/loaded_front_end.h"
#include "platform/modules/module_entries.h"

namespace platform {
namespace {

bool EnvironmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The desktop module is loaded only where Qt could find a display: a
// platform asked for, an X display or a Wayland session named. Which one
// answers, and with which plugin, the module tells.
FrontEndOpening OpenDesktop(int argc, char** argv, DialogInput& dialogs) {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if (!EnvironmentHas("QT_QPA_PLATFORM") && !EnvironmentHas("DISPLAY") && !EnvironmentHas("WAYLAND_DISPLAY") &&
        !(session && std::string_view(session) == "wayland"))
        return FrontEndOpening{nullptr, "no display could be opened"};
    return OpenLoadedFrontEnd(QtModuleFile, QtModuleEntryName, argc, argv, dialogs);
}

// The terminal module is loaded only where it can show something.
FrontEndOpening OpenTerminal(int argc, char** argv, DialogInput& dialogs) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return FrontEndOpening{nullptr, "there is no terminal that can show the dialog"};
    return OpenLoadedFrontEnd(TerminalModuleFile, TerminalModuleEntryName, argc, argv, dialogs);
}

using Opener = FrontEndOpening (*)(int argc, char** argv, DialogInput& dialogs);
constexpr Opener Openers[] = {OpenDesktop, OpenTerminal};

}  // namespace

FrontEndOpening OpenFrontEnd(int argc, char** argv, DialogInput& dialogs) {
    std::string whyNot;
    for (const Opener open : Openers) {
        FrontEndOpening opening = open(argc, argv, dialogs);
        if (opening.frontEnd || opening.fatal) return opening;
        whyNot += (whyNot.empty() ? "" : ", and ") + opening.whyNot;
    }
    return FrontEndOpening{nullptr, whyNot};
}

}  // namespace platform
