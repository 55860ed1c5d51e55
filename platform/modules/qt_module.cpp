// The desktop module's entry: the Qt 6 Widgets front end.
#include "platform/modules/front_end_export.h"
#include "platform/modules/module_entries.h"
#include "platform/qt/qt_front_end.h"

namespace {

void Open(int argc, char** argv, const DialogInputRecord* dialogs, FrontEndOpeningRecord* opening) {
    platform::OpenExportedFrontEnd(platform::OpenQtFrontEnd, argc, argv, *dialogs, *opening);
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const FrontEndModuleEntry timbrola_qt_entry_2{platform::FrontEndModuleVersion, Open};
