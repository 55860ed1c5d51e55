// The bare dialog loaded from its module beside this program, as Timbrola
// loads its desktop module: found and checked by the program's own loading
// code, then run through its entry record. The program links no toolkit.
#include <cstdio>

#include "bench/startup/bare_dialog.h"
#include "platform/modules/module_file.h"

int main(int argc, char** argv) {
    const platform::ModuleEntry module =
        platform::OpenModule(platform::ProgramDirectory(), BareDialogModuleFile, BareDialogModuleEntryName);
    if (!module.record) {
        std::fprintf(stderr, "%s: cannot start: %s\n", argc > 0 ? argv[0] : "bare_dialog_from_module",
                     module.error.c_str());
        return 127;
    }
    return static_cast<const BareDialogModuleEntry*>(module.record)->run(argc, argv);
}
