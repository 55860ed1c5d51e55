// Choosing the Qt platform before a QApplication exists: what is requested
// is kept only where it can work, and nothing is chosen (so no Qt abort)
// where no display server answers.
#include "platform/qt/platform_choice.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog/dialog_manager.h"
#include "platform/qt/qt_front_end.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_directory.h"

namespace {

// An X display number with no server: neither its socket nor its lock file exists.
std::string DeadDisplay() {
    // The search has no upper bound and returns the first free number. If 471 has a socket and 472
    // has only a lock file, the result is ":473".
    for (int number = 471;; ++number) {
        const std::string n = std::to_string(number);
        // Either file alone rules a number out, so both must be absent.
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) && !std::filesystem::exists("/tmp/.X" + n + "-lock"))
            return ":" + n;
    }
}

TEST(ChooseQtPlatform, KeepsOnlyWhatCanOpenADisplay) {
    ScratchDirectory runtime;  // XDG_RUNTIME_DIR with no compositor socket in it
    const std::string deadDisplay = DeadDisplay();
    // Points into deadDisplay, which has to stay alive and unchanged for as long as the cases are
    // used.
    const char* dead = deadDisplay.c_str();
    struct Case {
        const char* what;
        const char* requested;  // QT_QPA_PLATFORM
        const char* display;    // DISPLAY
        const char* wayland;    // WAYLAND_DISPLAY
        std::string chosen;     // empty: nothing
        // Rows that stop after chosen get an empty list, so they also check that no plugin is
        // reported missing.
        std::vector<std::string> missing = {};
    };
    // In the three environment columns nullptr stands for a variable that is not set, and "" for
    // one set to nothing. With "xcb;offscreen" and a dead display the xcb entry is dropped and
    // "offscreen" remains, while missing stays empty: a plugin refused for want of a server is not
    // reported as a missing one.
    const Case cases[] = {
        {"offscreen needs no server", "offscreen", dead, nullptr, "offscreen"},
        {"options stay with their plugin", "offscreen:nothing=1", nullptr, nullptr, "offscreen:nothing=1"},
        {"xcb with no X server", "xcb", dead, nullptr, ""},
        {"xcb with no DISPLAY at all", "xcb", nullptr, nullptr, ""},
        {"a list keeps the entries that work", "xcb;offscreen", dead, nullptr, "offscreen"},
        {"wayland with no compositor", "wayland", nullptr, "wayland-timbrola-none", ""},
        {"a plugin that is not installed", "no-such-plugin", nullptr, nullptr, "", {"no-such-plugin"}},
        {"nothing requested, no server anywhere", nullptr, dead, "wayland-timbrola-none", ""},
        {"nothing requested, nothing set", nullptr, nullptr, nullptr, ""},
        {"empty request counts as none", "", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Built anew for each row and held until the row's checks are done. XDG_SESSION_TYPE is
        // nullptr in every row, so the desktop the tests are started from has no say in the
        // choice.
        const ScopedEnvironment environment({{"QT_QPA_PLATFORM", c.requested},
                                             {"DISPLAY", c.display},
                                             {"WAYLAND_DISPLAY", c.wayland},
                                             {"XDG_SESSION_TYPE", nullptr},
                                             {"XDG_RUNTIME_DIR", runtime.Path().c_str()}});
        const platform::QtPlatformChoice choice = platform::ChooseQtPlatform();
        EXPECT_EQ(choice.platform, c.chosen) << c.what;
        EXPECT_EQ(choice.missingPlugins, c.missing) << c.what;
    }
}

// Last in this file: it makes the process's QApplication.
TEST(OpenQtFrontEnd, IsNoneAndSaysWhyWithoutADisplayAndAFrontEndWithOne) {
    ScratchDirectory runtime;
    int argc = 1;
    char name[] = "timbrola";
    char* argv[] = {name, nullptr};
    platform::DialogManager dialogs;
    {
        // This case has to come before the offscreen one: a process has one QApplication at a
        // time, and its platform is fixed when it is made. The block ends this environment before
        // the next is set up.
        const std::string deadDisplay = DeadDisplay();
        const ScopedEnvironment environment({{"QT_QPA_PLATFORM", nullptr},
                                             {"DISPLAY", deadDisplay.c_str()},
                                             {"WAYLAND_DISPLAY", nullptr},
                                             {"XDG_RUNTIME_DIR", runtime.Path().c_str()}});
        const platform::FrontEndOpening opening = platform::OpenQtFrontEnd(argc, argv, dialogs);
        EXPECT_EQ(opening.frontEnd, nullptr);
        EXPECT_EQ(opening.whyNot, "no display could be opened");
        // Having no display is an ordinary outcome with a reason attached, not a fatal one.
        EXPECT_FALSE(opening.fatal);
    }
    // DISPLAY and WAYLAND_DISPLAY are not set here, since offscreen needs no server.
    const ScopedEnvironment environment(
        {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", runtime.Path().c_str()}});
    EXPECT_NE(platform::OpenQtFrontEnd(argc, argv, dialogs).frontEnd, nullptr);
}

}  // namespace
