// The Qt platform chosen where display servers answer (run by
// with_servers.sh, with an X server on DISPLAY and a Wayland compositor on
// WAYLAND_DISPLAY): Qt's own order, Wayland first when the session is a
// Wayland one, QT_QPA_PLATFORM over both; and a display whose plugin is not
// installed named as such.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/platform_choice.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_directory.h"

namespace {

struct Case {
    const char* what;
    const char* requested;    // QT_QPA_PLATFORM
    bool x11;                 // DISPLAY names the live X server
    const char* wayland;      // WAYLAND_DISPLAY: "live", a dead name, or unset
    const char* sessionType;  // XDG_SESSION_TYPE
    std::string chosen;
    std::vector<std::string> missing = {};
};

class PlatformOrder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr);
        ASSERT_NE(getenv("WAYLAND_DISPLAY"), nullptr);
    }

    platform::QtPlatformChoice Choose(const Case& c, const std::vector<std::string>* folders) {
        const char* wayland = c.wayland && std::string(c.wayland) == "live" ? liveWayland_.c_str() : c.wayland;
        const ScopedEnvironment environment({{"QT_QPA_PLATFORM", c.requested},
                                             {"DISPLAY", c.x11 ? liveDisplay_.c_str() : nullptr},
                                             {"WAYLAND_DISPLAY", wayland},
                                             {"XDG_SESSION_TYPE", c.sessionType}});
        return folders ? platform::ChooseQtPlatform(*folders) : platform::ChooseQtPlatform();
    }

    const std::string liveDisplay_ = getenv("DISPLAY");
    const std::string liveWayland_ = getenv("WAYLAND_DISPLAY");
};

TEST_F(PlatformOrder, IsQtsOwnWithTheRequestAboveIt) {
    const Case cases[] = {
        {"X11 only", nullptr, true, nullptr, nullptr, "xcb"},
        {"Wayland only", nullptr, false, "live", nullptr, "wayland"},
        {"both, Wayland first as in Qt", nullptr, true, "live", nullptr, "wayland;xcb"},
        {"both in a Wayland session", nullptr, true, "live", "wayland", "wayland;xcb"},
        {"both in an X11 session", nullptr, true, "live", "x11", "wayland;xcb"},
        {"a Wayland session whose compositor is gone", nullptr, true, "timbrola-wayland-none", "wayland", "xcb"},
        {"xcb asked for with both up", "xcb", true, "live", "wayland", "xcb"},
        {"a list asked for keeps its order", "xcb;wayland", true, "live", nullptr, "xcb;wayland"},
        {"wayland asked for with only X11", "wayland", true, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        const platform::QtPlatformChoice choice = Choose(c, nullptr);
        // An unanswered xcb never comes out: "wayland;xcb" here means both answer.
        EXPECT_EQ(choice.platform, c.chosen) << c.what;
        EXPECT_EQ(choice.missingPlugins, c.missing) << c.what;
    }
}

TEST_F(PlatformOrder, ADisplayWithoutItsPluginIsNamed) {
    // A plugin folder that has the X11 plugin and not the Wayland one.
    ScratchDirectory folder;
    std::ofstream(folder.Path() / "libqxcb.so").put('\0');
    const std::vector<std::string> folders{folder.Path().string()};
    const Case cases[] = {
        {"Wayland only", nullptr, false, "live", nullptr, "", {"wayland"}},
        {"both: X11 is left", nullptr, true, "live", nullptr, "xcb", {"wayland"}},
        {"no compositor: nothing is missing", nullptr, true, "timbrola-wayland-none", "wayland", "xcb"},
        {"asked for", "wayland", false, "live", nullptr, "", {"wayland"}},
    };
    for (const Case& c : cases) {
        const platform::QtPlatformChoice choice = Choose(c, &folders);
        EXPECT_EQ(choice.platform, c.chosen) << c.what;
        EXPECT_EQ(choice.missingPlugins, c.missing) << c.what;
    }
    const std::string said = platform::DescribeMissingPlugins(Choose(cases[0], &folders));
    EXPECT_NE(said.find("Wayland compositor answers"), std::string::npos) << said;
    EXPECT_NE(said.find("\"wayland\" platform plugin"), std::string::npos) << said;
    EXPECT_NE(said.find("qt6-wayland"), std::string::npos) << said;
}

}  // namespace
