// Which files the program's loading code takes for a module: the one place
// it looks in for each layout, and the files and folders it refuses because
// someone other than root and the user could have put them there or changed
// them. A library that leaves a mark when loaded stands in for the module,
// loaded into the test itself through the program's own loading code.
#include "platform/modules/module_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* ModuleName = "libstand-in.so";
constexpr const char* EntryName = "mark_on_load_entry";
// A user no account uses, to own what another user would.
constexpr uid_t Stranger = 64021;

const fs::path Installed(const fs::path& programFolder) {
    return (programFolder / TIMBROLA_MODULES_FROM_PROGRAM).lexically_normal();
}

TEST(ModuleFolder, IsBesideTheProgramInABuildTreeAndTheInstalledFolderBesideBin) {
    const std::string bin = TIMBROLA_INSTALLED_PROGRAM_FOLDER;
    const struct {
        fs::path programFolder, modules;
    } cases[] = {
        {"/usr/" + bin, Installed("/usr/" + bin)},
        {"/home/ann/.local/" + bin, Installed("/home/ann/.local/" + bin)},
        {"/home/ann/src/build", "/home/ann/src/build"},
        {"/home/ann/" + bin + "/build", "/home/ann/" + bin + "/build"},  // only the program's own folder counts
        {"/home/ann/" + bin + "s", "/home/ann/" + bin + "s"},
        {"build", ""},  // relative: nowhere, rather than the current directory
        {"", ""},
    };
    for (const auto& layout : cases)
        EXPECT_EQ(platform::ModuleFolder(layout.programFolder), layout.modules) << layout.programFolder;
}

// A scratch folder, a mark file the stand-in writes when it is loaded, and layouts made in the scratch folder.
class ModuleFile : public ::testing::Test {
protected:
    ScratchDirectory scratchDirectory{ScratchDirectory::Use::Aside};
    fs::path scratch = scratchDirectory.Path(), mark = scratch / "mark";
    ScopedEnvironment markNamed{{{"TIMBROLA_TEST_MARK", mark.c_str()}}};

    bool Loaded() const { return fs::exists(mark); }
};

// A layout made in the scratch folder, and what loading its module says: the scratch folder's path
// stands for @; empty when the module loads.
struct Layout {
    const char* what;
    std::function<fs::path(const fs::path& scratch)> make;  // returns the program's folder
    std::string refused;
    bool needsRoot = false;
};

std::string Expected(std::string expected, const fs::path& scratch) {
    for (std::size_t at; (at = expected.find('@')) != std::string::npos;)
        expected.replace(at, 1, scratch.string());
    return expected;
}

void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.what;
}

const std::string Bin = TIMBROLA_INSTALLED_PROGRAM_FOLDER;
// The installed layout's module folder in the scratch folder, as it is named in a message.
const std::string InstalledModules = "@" + Installed("/prefix/" + Bin).string();
using Perms = fs::perms;

// A folder, mode 0755 unless given, with the folders above it that are missing (which are the user's own).
fs::path Folder(const fs::path& folder, Perms mode = Perms(0755)) {
    fs::create_directories(folder);
    fs::permissions(folder, mode);
    return folder;
}

// The stand-in copied to file.
void StandIn(const fs::path& file, Perms mode = Perms(0755), const fs::path& standIn = MARK_ON_LOAD) {
    fs::copy_file(standIn, file);
    fs::permissions(file, mode);
}

// Gives the entry, not what it links to, to another user.
void Own(const fs::path& entry, uid_t owner) {
    ASSERT_EQ(lchown(entry.c_str(), owner, static_cast<gid_t>(-1)), 0) << entry;
}

const Layout Layouts[] = {
    {"InAFolderOfTheUsersOwn",
     [](const fs::path& s) {
         StandIn(Folder(s / "build") / ModuleName);
         return s / "build";
     },
     ""},
    {"InAFolderOfTheUsersOwnInAStickySharedFolder",
     [](const fs::path& s) {
         StandIn(Folder(Folder(s / "shared", Perms(01777)) / "build") / ModuleName);
         return s / "shared/build";
     },
     ""},
    {"Installed",
     [](const fs::path& s) {
         Folder(s / "prefix" / Bin);
         StandIn(Folder(Installed(s / "prefix" / Bin)) / ModuleName);
         return s / "prefix" / Bin;
     },
     ""},
    {"CallingAFunctionNoLibraryDefines",  // refused before any of its code runs, not ended at that call
     [](const fs::path& s) {
         StandIn(Folder(s / "build") / ModuleName, Perms(0755), MARK_ON_LOAD_CALLING_MISSING);
         return s / "build";
     },
     "@/build/libstand-in.so: undefined symbol: timbrola_test_defined_nowhere"},
    {"Missing", [](const fs::path& s) { return Folder(s / "build"); },
     "libstand-in.so is missing: looked for @/build/libstand-in.so"},
    {"ASymbolicLink",
     [](const fs::path& s) {
         StandIn(Folder(s / "elsewhere") / ModuleName);
         fs::create_symlink(s / "elsewhere" / ModuleName, Folder(s / "build") / ModuleName);
         return s / "build";
     },
     "@/build/libstand-in.so is not loaded: it is a symbolic link, not a regular file"},
    {"AFifo",
     [](const fs::path& s) {
         mkfifo((Folder(s / "build") / ModuleName).c_str(), 0644);
         return s / "build";
     },
     "@/build/libstand-in.so is not loaded: it is a FIFO, not a regular file"},
    {"AFolder",
     [](const fs::path& s) {
         Folder(s / "build" / ModuleName);
         return s / "build";
     },
     "@/build/libstand-in.so is not loaded: it is a folder, not a regular file"},
    {"WritableByItsGroup",
     [](const fs::path& s) {
         StandIn(Folder(s / "build") / ModuleName, Perms(0775));
         return s / "build";
     },
     "@/build/libstand-in.so is not loaded: it can be written by its group"},
    {"InAFolderWritableByItsGroup",
     [](const fs::path& s) {
         StandIn(Folder(s / "build", Perms(0775)) / ModuleName);
         return s / "build";
     },
     "@/build/libstand-in.so is not loaded: @/build can be written by its group"},
    {"BelowAFolderWritableByOthers",
     [](const fs::path& s) {
         StandIn(Folder(Folder(s / "shared", Perms(0777)) / "build") / ModuleName);
         return s / "shared/build";
     },
     "@/shared/build/libstand-in.so is not loaded: @/shared can be written by others"},
    {"StraightInAStickySharedFolder",
     [](const fs::path& s) {
         StandIn(Folder(s / "shared", Perms(01777)) / ModuleName);
         return s / "shared";
     },
     "@/shared/libstand-in.so is not loaded: @/shared can be written by others"},
    {"InstalledInASymbolicLink",
     [](const fs::path& s) {
         const fs::path modules = Installed(s / "prefix" / Bin);
         StandIn(Folder(s / "elsewhere") / ModuleName);
         Folder(s / "prefix" / Bin);
         Folder(modules.parent_path());
         fs::create_directory_symlink(s / "elsewhere", modules);
         return s / "prefix" / Bin;
     },
     InstalledModules + "/libstand-in.so is not loaded: " + InstalledModules + " is a symbolic link, not a folder"},
    {"OfAnotherUser",
     [](const fs::path& s) {
         StandIn(Folder(s / "build") / ModuleName);
         Own(s / "build" / ModuleName, Stranger);
         return s / "build";
     },
     "@/build/libstand-in.so is not loaded: it belongs to user 64021, neither root nor this user", true},
    {"InAFolderOfAnotherUser",
     [](const fs::path& s) {
         StandIn(Folder(s / "theirs" / "build") / ModuleName);
         Own(s / "theirs", Stranger);
         return s / "theirs/build";
     },
     "@/theirs/build/libstand-in.so is not loaded: @/theirs belongs to user 64021, neither root nor this user", true},
    {"InAStickySharedFolderOfAnotherUser",
     [](const fs::path& s) {
         StandIn(Folder(Folder(s / "shared", Perms(01777)) / "build") / ModuleName);
         Own(s / "shared", Stranger);
         return s / "shared/build";
     },
     "@/shared/build/libstand-in.so is not loaded: @/shared belongs to user 64021, neither root nor this user", true},
};

class ModuleLayout : public ModuleFile, public ::testing::WithParamInterface<Layout> {};

TEST_P(ModuleLayout, IsLoadedOnlyWhereNobodyElseCanHavePutItOrChangedIt) {
    if (GetParam().needsRoot && geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const fs::path programFolder = GetParam().make(scratch);
    const platform::ModuleEntry module = platform::OpenModule(programFolder, ModuleName, EntryName);
    if (GetParam().refused.empty()) {
        EXPECT_NE(module.record, nullptr) << module.error;
        EXPECT_EQ(module.error, "");
        EXPECT_TRUE(Loaded());
        return;
    }
    EXPECT_EQ(module.record, nullptr);
    EXPECT_EQ(module.error, Expected(GetParam().refused, scratch));
    EXPECT_FALSE(Loaded()) << "the refused library's code did not run";
}

INSTANTIATE_TEST_SUITE_P(Layouts, ModuleLayout, ::testing::ValuesIn(Layouts),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
