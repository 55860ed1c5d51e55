#include "platform/startup/front_end_choice.h"

#include <unistd.h>

#include "platform/modules/loaded_front_end.h"
#include "platform/modules/module_entries.h"
#include "platform/qt/qt_front_end.h"

namespace platform {
namespace {

// The terminal module is loaded only where it can show something.
FrontEndOpening OpenTerminal(int argc, char** argv, DialogInput& dialogs) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return FrontEndOpening{nullptr, "there is no terminal that can show the dialog"};
    return OpenLoadedFrontEnd(TerminalModuleFile, TerminalModuleEntryName, argc, argv, dialogs);
}

using Opener = FrontEndOpening (*)(int argc, char** argv, DialogInput& dialogs);
constexpr Opener Openers[] = {OpenQtFrontEnd, OpenTerminal};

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
