// The yardstick of the start-up benchmark: a bare Qt 6 QDialog with the
// widgets, size and title of Timbrola's first frame (three disabled push
// buttons and the status line, laid out from the same dialog template in
// the same dialog units), and nothing else. It is built as a program of its
// own (bare_dialog), and as a module that a program loads as Timbrola loads
// its desktop module (bare_dialog_from_module): the two measure what loading
// Qt through a module costs.
#pragma once

// Shows the dialog and runs Qt's event loop until the process is ended.
int RunBareDialog(int argc, char** argv);

// The module's entry record, and where the program that loads it finds it.
struct BareDialogModuleEntry {
    int (*run)(int argc, char** argv);
};
inline constexpr const char* BareDialogModuleFile = "libbare-dialog.so";
inline constexpr const char* BareDialogModuleEntryName = "timbrola_bare_dialog_entry_1";
