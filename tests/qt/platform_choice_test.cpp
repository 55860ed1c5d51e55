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

#include "platform/qt/qt_front_end.h"
#include "tests/support/scratch_directory.h"

namespace {

// An X display number with no server: neither its socket nor its lock file exists.
std::string DeadDisplay() {
    for (int number = 471;; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) && !std::filesystem::exists("/tmp/.X" + n + "-lock"))
            return ":" + n;
    }
}

// Sets variables (nullptr: unset) for its lifetime, then puts them back.
class Environment {
public:
    explicit Environment(const std::map<std::string, const char*>& values) {
        for (const auto& [name, value] : values) {
            const char* old = getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            Set(name, value);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_)
            Set(name, value ? value->c_str() : nullptr);
    }

private:
    static void Set(const std::string& name, const char* value) {
        if (value) {
            setenv(name.c_str(), value, 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(ChooseQtPlatform, KeepsOnlyWhatCanOpenADisplay) {
    ScratchDirectory runtime;  // XDG_RUNTIME_DIR with no compositor socket in it
    const std::string deadDisplay = DeadDisplay();
    const char* dead = deadDisplay.c_str();
    struct Case {
        const char* what;
        const char* requested;  // QT_QPA_PLATFORM
        const char* display;    // DISPLAY
        const char* wayland;    // WAYLAND_DISPLAY
        std::optional<std::string> chosen;
    };
    const Case cases[] = {
        {"offscreen needs no server", "offscreen", dead, nullptr, "offscreen"},
        {"options stay with their plugin", "offscreen:nothing=1", nullptr, nullptr, "offscreen:nothing=1"},
        {"xcb with no X server", "xcb", dead, nullptr, std::nullopt},
        {"xcb with no DISPLAY at all", "xcb", nullptr, nullptr, std::nullopt},
        {"a list keeps the entries that work", "xcb;offscreen", dead, nullptr, "offscreen"},
        {"wayland with no compositor", "wayland", nullptr, "wayland-timbrola-none", std::nullopt},
        {"a plugin that is not installed", "no-such-plugin", nullptr, nullptr, std::nullopt},
        {"nothing requested, no server anywhere", nullptr, dead, "wayland-timbrola-none", std::nullopt},
        {"nothing requested, nothing set", nullptr, nullptr, nullptr, std::nullopt},
        {"empty request counts as none", "", nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        const Environment environment({{"QT_QPA_PLATFORM", c.requested},
                                       {"DISPLAY", c.display},
                                       {"WAYLAND_DISPLAY", c.wayland},
                                       {"XDG_RUNTIME_DIR", runtime.Path().c_str()}});
        EXPECT_EQ(platform::ChooseQtPlatform(), c.chosen) << c.what;
    }
}

// Last in this file: it makes the process's QApplication.
TEST(OpenQtFrontEnd, IsNullWithoutADisplayAndAFrontEndWithOne) {
    ScratchDirectory runtime;
    int argc = 1;
    char name[] = "timbrola";
    char* argv[] = {name, nullptr};
    {
        const std::string deadDisplay = DeadDisplay();
        const Environment environment({{"QT_QPA_PLATFORM", nullptr},
                                       {"DISPLAY", deadDisplay.c_str()},
                                       {"WAYLAND_DISPLAY", nullptr},
                                       {"XDG_RUNTIME_DIR", runtime.Path().c_str()}});
        EXPECT_EQ(platform::OpenQtFrontEnd(argc, argv), nullptr);
    }
    const Environment environment({{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", runtime.Path().c_str()}});
    EXPECT_NE(platform::OpenQtFrontEnd(argc, argv), nullptr);
}

}  // namespace
