// The bare dialog as a module: its entry record is all it exports.
#include "bench/startup/bare_dialog.h"

extern "C" __attribute__((visibility("default")))
const BareDialogModuleEntry timbrola_bare_dialog_entry_1{RunBareDialog};
