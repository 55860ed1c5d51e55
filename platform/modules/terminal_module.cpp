// The terminal module's entry: the ncurses front end.
#include "platform/modules/module_entries.h"
#include "platform/terminal/terminal_front_end.h"

namespace {

platform::FrontEnd* Open(platform::DialogInput& dialogs) {
    return platform::OpenTerminalFrontEnd(dialogs).release();
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const TerminalModuleEntry timbrola_terminal_entry_1{Open, platform::WhyNoTerminalFrontEnd};
