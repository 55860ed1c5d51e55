// -h/--help, --version and usage errors, answered on the standard streams.
#include "platform/startup/command_line.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr int UsageError = 2;

enum class Option { None, Help, Version, Unknown };

Option OptionOf(std::string_view argument) {
    if (argument == "--help" || argument == "-h") return Option::Help;
    if (argument == "--version") return Option::Version;
    if (argument.size() > 1 && argument.front() == '-') return Option::Unknown;
    return Option::None;
}

void PrintUsage() {
    std::fputs(
        "Usage: timbrola [-h | --help | --version]\n"
        "Synthesises three instrument tones (Trumpet.Wav, Oboe.Wav, Clarinet.Wav) into the current\n"
        "directory where they are missing, and plays one at the press of its button.\n"
        "\n"
        "  -h, --help  print this help and exit\n"
        "  --version   print the version and exit\n"
        "\n"
        "On a desktop (Wayland or X11) the dialog is a window; in a terminal it is drawn in the terminal.\n"
        "Tab and Shift+Tab move between the buttons, the arrow keys among them, Space or Enter presses one,\n"
        "Alt+F4 closes; in a terminal F9 minimises and F10 or Ctrl+Q closes. See timbrola(1).\n"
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

std::optional<int> AnswerCommandLine(int argc, char** argv) {
    // The whole line is read before anything is answered: an unknown option
    // anywhere is a usage error, whatever came before it.
    Option asked = Option::None;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") break;
        const Option option = OptionOf(argv[i]);
        if (option == Option::Unknown) {
            std::fprintf(stderr, "timbrola: unknown option '%s'\nTry 'timbrola --help' for more information.\n",
                         argv[i]);
            return UsageError;
        }
        if (asked == Option::None) asked = option;
    }
    switch (asked) {
    case Option::Help:
        PrintUsage();
        return Written();
    case Option::Version:
        std::printf("timbrola %s\n", TIMBROLA_VERSION);
        return Written();
    default:
        return std::nullopt;
    }
}
