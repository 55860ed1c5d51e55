// The terminal front end, from the terminal module, loaded only where it is
// needed: no display opened and standard input and output are a terminal.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"

namespace platform {

// What became of the attempt: a front end; or none, and why, as the end of a
// sentence ("there is no terminal that can show the dialog"); or, when the
// module was needed but could not be loaded, that error.
struct TerminalOpening {
    std::unique_ptr<FrontEnd> frontEnd;
    std::string whyNone;
    std::string loadError;
};

// Its input goes to dialogs, which must outlive it.
TerminalOpening OpenLoadedTerminalFrontEnd(DialogInput& dialogs);

}  // namespace platform
