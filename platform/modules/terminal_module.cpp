// The terminal module's entry: the ncurses front end.
#include "platform/modules/front_end_export.h"
#include "platform/modules/module_entries.h"
#include "platform/terminal/terminal_front_end.h"

namespace {

void Open(int argc, char** argv, const DialogInputRecord* dialogs, FrontEndOpeningRecord* opening) {
    // The lambda drops argc and argv, which OpenTerminalFrontEnd doesn't take, to fit the
    // three-argument call the opener gets.
    platform::OpenExportedFrontEnd(
        [](int, char**, platform::DialogInput& input) { return platform::OpenTerminalFrontEnd(input); }, argc, argv,
        *dialogs, *opening);
}

}  // namespace

// extern "C" leaves the name unmangled and gives the const record external linkage, so it can be
// looked up by name.
extern "C" __attribute__((visibility("default")))
const FrontEndModuleEntry timbrola_terminal_entry_2{platform::FrontEndModuleVersion, Open};
