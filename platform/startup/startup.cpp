// Start-up: a desktop window where a display can be opened, else the
// terminal, else nothing can show the dialog.
#include "platform/startup/startup.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/dialog/dialog_manager.h"
#include "platform/dialog/dialog_session.h"
#include "platform/qt/platform_choice.h"
#include "platform/qt/qt_front_end.h"
#include "platform/startup/command_line.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/resources.h"
#include "platform/winapi.h"

namespace {

std::unique_ptr<platform::FrontEnd> OpenFrontEnd(int& argc, char** argv, platform::DialogInput& dialogs) {
    if (auto desktop = platform::OpenQtFrontEnd(argc, argv, dialogs)) return desktop;
    return platform::OpenTerminalFrontEnd(dialogs);
}

}  // namespace

int StartProgram(int argc, char** argv) {
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) return *answered;
    platform::DialogManager manager;
    const std::unique_ptr<platform::FrontEnd> frontEnd = OpenFrontEnd(argc, argv, manager);
    if (!frontEnd) {
        // A display that is there but can't be used says why, rather than that there is none.
        std::string display = platform::DescribeMissingPlugins(platform::ChooseQtPlatform());
        if (display.empty()) display = "no display could be opened";
        std::fprintf(stderr, "%s: %s, and %s\n", argc > 0 ? argv[0] : "timbrola", display.c_str(),
                     platform::WhyNoTerminalFrontEnd().c_str());
        return 1;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }

    const platform::DialogSession session(manager, *frontEnd);
    ModuleInstance instance{&ApplicationResources};
    return WinMain(&instance, nullptr, commandLine.data(), SW_SHOWNORMAL);
}
