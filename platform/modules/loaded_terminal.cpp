/*
 * Makes sure standard input and output are both terminals before loading the module, then lets the
 * module's entry record open the front end; each way of failing is told apart by the field it
 * fills.
 */
#include "platform/modules/loaded_terminal.h"

#include <unistd.h>

#include "platform/modules/module_entries.h"
#include "platform/modules/module_file.h"

namespace platform {

TerminalOpening OpenLoadedTerminalFrontEnd(DialogInput& dialogs) {
    TerminalOpening opening;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        opening.whyNone = "there is no terminal that can show the dialog";
        return opening;
    }
    const ModuleEntry module = OpenModule(ProgramDirectory(), TerminalModuleFile, TerminalModuleEntryName);
    if (!module.record) {
        opening.loadError = module.error;
        return opening;
    }
    const auto& terminal = *static_cast<const TerminalModuleEntry*>(module.record);
    opening.frontEnd.reset(terminal.open(dialogs));
    // Asked only after open gave nullptr; loadError stays empty, since the module did load.
    if (!opening.frontEnd) opening.whyNone = terminal.whyNone();
    return opening;
}

}  // namespace platform
