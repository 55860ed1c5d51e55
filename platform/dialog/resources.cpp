// Finding a module's resources by name.
#include "platform/resources.h"

#include <strings.h>

const DialogTemplate* FindDialogTemplate(const ModuleResources& resources, const char* name) {
    if (name == nullptr) return nullptr;
    for (std::size_t i = 0; i < resources.dialogCount; ++i) {
        const DialogTemplate* dialog = resources.dialogs[i];
        // Resource names are matched without regard to case.
        if (strcasecmp(dialog->name, name) == 0) return dialog;
    }
    return nullptr;
}
