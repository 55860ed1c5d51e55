// The XDG search for theme sounds: which of several installed copies wins,
// and which entries of the environment are ignored.
#include "platform/sound/theme_sound.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Relative on purpose: the constants and cases below prefix it with a data directory, and the
// whole is then joined to the scratch directory.
constexpr const char* Theme = "sounds/freedesktop/stereo/";

struct LookupCase {
    // Becomes the test's name suffix, so it must be unique and hold only what GoogleTest allows
    // there.
    const char* name;
    // nullopt leaves XDG_DATA_HOME unset, which brings the fallback under HOME into play.
    std::optional<std::string> dataHome;   // relative to the scratch directory unless it is "rel"
    std::string dataDirs;                  // ':'-separated, each relative to the scratch directory
    std::vector<std::string> files;        // created empty, relative to the scratch directory
    std::vector<std::string> directories;  // created, relative to the scratch directory
    std::string expected;                  // relative to the scratch directory; "" for none
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// raw bytes.
void PrintTo(const LookupCase& c, std::ostream* out) {
    *out << c.name;
}

class ThemeLookupTest : public ::testing::TestWithParam<LookupCase> {};

// Turns a case's list into a value for XDG_DATA_DIRS, keeping empty entries and "rel" as they are
// so that the search meets them. "::rel:b" gives "", "", "rel" and "b", joined as "::rel:"
// followed by the scratch path of b.
std::string Absolute(const ScratchDirectory& scratch, const std::string& list) {
    std::string result;
    std::size_t start = 0;
    // With <= an empty entry at the very end still counts, and an empty list makes one round.
    while (start <= list.size()) {
        // The last entry has no colon after it: find gives npos, which min cuts to the list's end,
        // so the next start is past the end and the loop stops.
        const std::size_t colon = std::min(list.find(':', start), list.size());
        const std::string entry = list.substr(start, colon - start);
        if (start > 0) result += ':';
        result += entry.empty() || entry == "rel" ? entry : (scratch / entry).string();
        start = colon + 1;
    }
    return result;
}

TEST_P(ThemeLookupTest, FindsTheFirstCopyInXdgOrder) {
    const LookupCase& c = GetParam();
    const ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    for (const std::string& file : c.files) {
        fs::create_directories((scratch / file).parent_path());
        std::ofstream(scratch / file).put('x');
    }
    for (const std::string& directory : c.directories)
        fs::create_directories(scratch / directory);
    // Set in every case, so that the fallback looks in the scratch directory and not in the home
    // of whoever runs the test.
    setenv("HOME", (scratch / "home").c_str(), 1);
    if (c.dataHome) {
        setenv("XDG_DATA_HOME", *c.dataHome == "rel" ? "rel" : (scratch / *c.dataHome).c_str(), 1);
    } else {
        // The environment belongs to the whole process, so a value from an earlier case or the
        // shell would otherwise remain.
        unsetenv("XDG_DATA_HOME");
    }
    setenv("XDG_DATA_DIRS", Absolute(scratch, c.dataDirs).c_str(), 1);

    const std::optional<fs::path> found = platform::FindThemeSound("bell");

    if (c.expected.empty()) {
        // The streamed part is evaluated only on failure, when there is a path to dereference.
        EXPECT_FALSE(found) << *found;
    } else {
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, scratch / c.expected);
    }
}

// Where the search falls back to when XDG_DATA_HOME is unset, as HOME is the scratch directory's
// "home".
const std::string InHome = std::string("home/.local/share/") + Theme;
const std::string InDataHome = std::string("data-home/") + Theme;
const std::string InA = std::string("a/") + Theme;
const std::string InB = std::string("b/") + Theme;

// Where directories compete, the expected copy has the less preferred extension: with "b:a",
// bell.wav in b must win over bell.oga in a. This shows that the directory is decided before the
// extension, and that the list's order counts, not the alphabet's.
INSTANTIATE_TEST_SUITE_P(
    Lookups, ThemeLookupTest,
    ::testing::Values(
        LookupCase{"DataHomeBeatsDataDirs",
                   "data-home",
                   "a",
                   {InDataHome + "bell.wav", InA + "bell.oga"},
                   {},
                   InDataHome + "bell.wav"},
        LookupCase{"UnsetDataHomeMeansHomeLocalShare",
                   std::nullopt,
                   "a",
                   {InHome + "bell.ogg", InA + "bell.oga"},
                   {},
                   InHome + "bell.ogg"},
        LookupCase{"RelativeDataHomeIsIgnored",
                   "rel",
                   "a",
                   {"rel/" + std::string(Theme) + "bell.oga", InHome + "bell.wav"},
                   {},
                   InHome + "bell.wav"},
        LookupCase{"DataDirsInTheirOrder", "data-home", "a:b", {InB + "bell.oga"}, {}, InB + "bell.oga"},
        LookupCase{
            "EarlierDataDirWins", "data-home", "b:a", {InA + "bell.oga", InB + "bell.wav"}, {}, InB + "bell.wav"},
        LookupCase{
            "EmptyAndRelativeDataDirsAreSkipped", "data-home", "::rel:b", {InB + "bell.wav"}, {}, InB + "bell.wav"},
        LookupCase{"OgaBeforeOggBeforeWav",
                   "data-home",
                   "a",
                   {InA + "bell.wav", InA + "bell.ogg", InA + "bell.oga"},
                   {},
                   InA + "bell.oga"},
        LookupCase{"ADirectoryIsNoSound", "data-home", "a", {InA + "bell.wav"}, {InA + "bell.oga"}, InA + "bell.wav"},
        LookupCase{"OtherNamesDoNotCount", "data-home", "a", {InA + "bells.oga", InA + "dialog-warning.oga"}, {}, ""},
        LookupCase{"NothingInstalled", "data-home", "a:b", {}, {"a", "b"}, ""}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// Compares two searches with each other, not with a fixed path, so it holds whether or not the
// machine has a bell installed.
TEST(ThemeLookup, EmptyDataDirsMeansTheSystemDirectories) {
    const ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    setenv("HOME", scratch.Path().c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    const auto unset = platform::FindThemeSound("bell");
    setenv("XDG_DATA_DIRS", "", 1);
    EXPECT_EQ(platform::FindThemeSound("bell"), unset);
}

TEST(ThemeLookup, FollowsSymbolicLinks) {
    const ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    fs::create_directories(scratch / InA);
    std::ofstream(scratch / "real.oga").put('x');
    // The target lies outside the searched directories and has another name, so only the link can
    // lead to it. The result must be the link's own path, not the resolved one.
    fs::create_symlink(scratch / "real.oga", scratch / (InA + "bell.oga"));
    setenv("XDG_DATA_HOME", (scratch / "data-home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (scratch / "a").c_str(), 1);
    EXPECT_EQ(platform::FindThemeSound("bell"), scratch / (InA + "bell.oga"));
}

}  // namespace
