// The options the program answers before it opens any window: -h or --help,
// and --version. Qt's own options (-platform, -display, ...) are not taken: the
// platform is chosen from the environment (QT_QPA_PLATFORM and the display
// variables), so a dash that is not ours is a usage error.
#pragma once

#include <optional>

// The exit status when the command line asks for no dialog (help, version,
// a usage error), after printing what it asks for; nullopt to run the dialog.
// An unknown option anywhere is a usage error, even after --help or
// --version, and nothing else is printed; otherwise the first of those two
// is answered. Arguments without a leading dash, and everything after "--",
// are left to the application, which ignores them.
std::optional<int> AnswerCommandLine(int argc, char** argv);
