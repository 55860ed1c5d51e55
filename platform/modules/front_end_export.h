// The module's side of the front-end seam: a front end of ours behind a
// FrontEndRecord, fed through the program's DialogInputRecord.
#pragma once

#include "platform/front_end_opening.h"
#include "platform/modules/front_end_records.h"

namespace platform {

using FrontEndOpener = FrontEndOpening (*)(int argc, char** argv, DialogInput& dialogs);

// Opens a front end with open and fills opening with it, or with why not.
void OpenExportedFrontEnd(FrontEndOpener open, int argc, char** argv, const DialogInputRecord& dialogs,
                          FrontEndOpeningRecord& opening);

}  // namespace platform
