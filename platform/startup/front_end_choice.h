// Which front end a run shows its dialogs on: a desktop window where a
// display can be opened, else the terminal.
#pragma once

#include "platform/front_end_opening.h"

namespace platform {

// The first front end that opens, its input going to dialogs, which must
// outlive it. When none does, why not: each one's reason in turn ("no
// display could be opened, and there is no terminal that can show the
// dialog"), or the one fatal reason that stopped the trying.
[[nodiscard]] FrontEndOpening OpenFrontEnd(int argc, char** argv, DialogInput& dialogs);

}  // namespace platform
