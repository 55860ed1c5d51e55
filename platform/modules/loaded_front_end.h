// The program's side of the front-end seam: a front end from a module file,
// as a FrontEnd fed by a dialog manager.
#pragma once

#include "platform/front_end_opening.h"
#include "platform/modules/front_end_records.h"

namespace platform {

// Opens the front end of a module's entry, its input going to dialogs,
// which must outlive it.
[[nodiscard]] FrontEndOpening OpenFrontEndEntry(const FrontEndModuleEntry& entry, int argc, char** argv,
                                                DialogInput& dialogs);

// Opens the front end of the module fileName (entry entryName), its input
// going to dialogs, which must outlive it. A module that cannot be loaded
// is a fatal opening, saying why.
[[nodiscard]] FrontEndOpening OpenLoadedFrontEnd(const char* fileName, const char* entryName, int argc, char** argv,
                                                 DialogInput& dialogs);

}  // namespace platform
