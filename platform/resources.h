// Resource records an application links into its module: dialog templates,
// in the layout of a DIALOG resource (coordinates in dialog units).
#pragma once

#include <cstddef>
#include <cstdint>

// One control of a dialog template.
struct DialogItemTemplate {
    uint16_t id;            // control id, sent in WM_COMMAND
    const char* className;  // "BUTTON" or "STATIC"
    const char* text;       // label or initial text
    int16_t x, y;           // top-left corner, dialog units
    int16_t width, height;  // dialog units
    uint32_t style;         // WS_* and BS_* / SS_* bits
};

// A DIALOG resource.
struct DialogTemplate {
    const char* name;       // resource name, matched without regard to case
    uint32_t style;         // WS_* bits of the dialog window
    int16_t x, y;           // dialog units; x may be CW_USEDEFAULT
    int16_t width, height;  // dialog units
    const char* caption;    // title bar text
    int16_t itemCount;      // entries in items
    const DialogItemTemplate* items;
};

// All resources of one module.
struct ModuleResources {
    std::size_t dialogCount;
    const DialogTemplate* const* dialogs;
};

// The resources of the program being run, supplied by the application.
extern const ModuleResources ApplicationResources;

// What an instance handle refers to: a loaded module and its resources.
struct ModuleInstance {
    const ModuleResources* resources;
};

// The template of that name in the module, ignoring case; nullptr if none.
[[nodiscard]] const DialogTemplate* FindDialogTemplate(const ModuleResources& resources, const char* name);
