// --help, --version and usage errors, answered on the standard streams.
#include "platform/startup/command_line.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr int UsageError = 2;

void PrintUsage() {
    std::fputs(
        "Usage: timbrola [--help | --version]\n"
        "Synthesises three instrument tones (Trumpet.Wav, Oboe.Wav, Clarinet.Wav) into the current\n"
        "directory where they are missing, and plays one at the press of its button.\n"
        "\n"
        "  --help     print this help and exit\n"
        "  --version  print the version and exit\n"
        "\n"
        "On a desktop (Wayland or X11) the dialog is a window; in a terminal it is drawn in the terminal.\n"
        "QT_QPA_PLATFORM chooses the Qt platform plugin, as in any Qt program.\n",
        stdout);
}

// 0 once what was printed has reached standard output; 1 when it could not be written.
int Written() {
    // The text may still sit in the stdio buffer, so a full disk can show up only at the flush;
    // ferror also catches a write that failed earlier.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

// The first option that matches decides: for "--version --bad" the version is printed and the
// second argument is not looked at.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Ends the search, so "-- --help" gives nullopt and runs the dialog.
        if (argument == "--") break;
        if (argument == "--help" || argument == "-h") {
            PrintUsage();
            return Written();
        }
        if (argument == "--version") {
            std::printf("timbrola %s\n", TIMBROLA_VERSION);
            return Written();
        }
        // A lone "-" and an empty argument are passed over as ordinary arguments; the size test
        // also keeps front() off an empty view.
        if (argument.size() > 1 && argument.front() == '-') {
            std::fprintf(stderr, "timbrola: unknown option '%s'\nTry 'timbrola --help' for more information.\n",
                         argv[i]);
            return UsageError;
        }
    }
    return std::nullopt;
}
