// What another local user can plant where the program looks for its modules,
// with two users on one machine: the program runs as a victim, from a build
// tree or an installed layout, and an attacker plants what they can in a
// shared sticky folder (standing for /tmp). The planted library is a stand-in
// that leaves a mark when its code runs. Needs root, to be both users.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "platform/modules/module_entries.h"
#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"
#include "tests/terminal/terminal_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path BuiltProgram = TIMBROLA_PROGRAM;
const fs::path BuiltDirectory = BuiltProgram.parent_path();
constexpr const char* SoundModule = platform::SoundModuleFile;
constexpr const char* TerminalModule = platform::TerminalModuleFile;
// Users no account uses.
constexpr uid_t Victim = 64031, Attacker = 64032;

std::vector<std::string> As(uid_t user, std::vector<std::string> command) {
    const std::string id = std::to_string(user);
    command.insert(command.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
    return command;
}

// Gives the entry, not what it links to, to the user and the user's group of the same number.
void GiveTo(const fs::path& entry, uid_t user) {
    ASSERT_EQ(lchown(entry.c_str(), user, user), 0) << entry;
}

bool Maps(pid_t pid, const std::string& path) {
    return ReadText("/proc/" + std::to_string(pid) + "/maps").find(path) != std::string::npos;
}

class PlantedModules : public TerminalFixture {
protected:
    // The shared folder; the victim's build tree in it, and the folder the victim runs in.
    fs::path shared = scratch / "shared", build = shared / "build", victimsWork = shared / "work";
    // A library root owns, which leaves a mark in run/ when its code runs.
    fs::path rootsLibrary = scratch / "roots" / "libmark.so", mark = run / "mark";
    // Copies of the built modules anyone may read, as the attacker may not read the build tree.
    fs::path genuine = scratch / "genuine";

    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as a victim and an attacker (setpriv)";
        for (const uid_t user : {Victim, Attacker})
            if (getpwuid(user)) GTEST_SKIP() << "uid " << user << " belongs to an account here";
        fs::create_directories(rootsLibrary.parent_path());
        fs::permissions(rootsLibrary.parent_path(), fs::perms(0755));
        fs::copy_file(MARK_ON_LOAD, rootsLibrary);
        fs::permissions(rootsLibrary, fs::perms(0755));
        fs::create_directory(genuine);
        fs::permissions(genuine, fs::perms(0755));
        for (const char* module : {SoundModule, TerminalModule}) {
            fs::copy_file(BuiltDirectory / module, genuine / module);
            fs::permissions(genuine / module, fs::perms(0644));
        }
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms(01777));
        VictimsFolder(victimsWork);
    }

    // A folder of the victim's own, mode 0755, its missing parents the same.
    static void VictimsFolder(const fs::path& folder) {
        if (fs::exists(folder)) return;
        VictimsFolder(folder.parent_path());
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms(0755));
        GiveTo(folder, Victim);
    }

    // The program and its modules copied into modules, owned by owner and mode 0755, the program into
    // programFolder when given.
    static fs::path Lay(const fs::path& modules, uid_t owner, const fs::path& programFolder = {}) {
        const fs::path program = (programFolder.empty() ? modules : programFolder) / "timbrola";
        for (const auto& [from, to] :
             {std::pair{BuiltProgram, program}, std::pair{BuiltDirectory / SoundModule, modules / SoundModule},
              std::pair{BuiltDirectory / TerminalModule, modules / TerminalModule}}) {
            fs::copy_file(from, to);
            fs::permissions(to, fs::perms(0755));
            GiveTo(to, owner);
        }
        return program;
    }

    // The victim's build tree: the program with its modules beside it.
    fs::path VictimsBuildTree() {
        VictimsFolder(build);
        return Lay(build, Victim);
    }

    std::string Errors() const { return ReadText(run / "err"); }
    bool MarkLeft() const { return fs::exists(mark); }

    // Starts the program as the victim in the pane, standard error into run/err.
    void StartAsVictim(const fs::path& program) {
        Start(As(Victim, {"sh", "-c", "exec \"$0\" 2>\"$1\"", program.string(), (run / "err").string()}), 60, 12,
              victimsWork, {"TIMBROLA_TEST_MARK=" + mark.string()});
    }

    // The dialog opens in the terminal with the sound module from modules; a press plays; it closes cleanly.
    void ExpectTheGenuineModulesUsed(const fs::path& modules) {
        ASSERT_TRUE(pane->WaitForText("[>Trumpet <]")) << pane->Screen() << Errors();
        const pid_t program = pane->ProgramPid();
        EXPECT_TRUE(Maps(program, (modules / TerminalModule).string()));
        EXPECT_TRUE(WaitUntil([&] { return Maps(program, (modules / SoundModule).string()); }));
        pane->Keys({"Space"});
        EXPECT_TRUE(WaitUntil([&] { return !CapturedSound().empty(); })) << "the press played Trumpet";
        pane->Keys({"F10"});
        EXPECT_EQ(pane->WaitForEnd(), "exit 0");
        EXPECT_EQ(Errors(), "");
    }
};

// What the attacker plants under each module's name in the shared folder's lib/timbrola, where an installed
// program's modules would be.
struct Planting {
    const char* what;
    // Run by sh as the attacker: $1 the folder planted in, $2 the module's name, $3 a genuine copy of it, $4 root's
    // library.
    const char* script;
};

const Planting Plantings[] = {
    {"Nothing", "true"},
    {"StandIns", "cp \"$4\" \"$1/$2\""},
    {"GenuineModules", "cp \"$3\" \"$1/$2\""},
    {"LinksToRootsLibrary", "ln -s \"$4\" \"$1/$2\""},
    {"Fifos", "mkfifo \"$1/$2\""},
};

void PrintTo(const Planting& planting, std::ostream* out) {
    *out << planting.what;
}

class PlantedBesideABuildTree : public PlantedModules, public ::testing::WithParamInterface<Planting> {};

TEST_P(PlantedBesideABuildTree, TheGenuineModulesBesideTheProgramAreUsedAndNothingPlantedRuns) {
    const fs::path program = VictimsBuildTree();
    const fs::path planted = (build / TIMBROLA_MODULES_FROM_PROGRAM).lexically_normal();
    for (const char* module : {SoundModule, TerminalModule})
        RunCommand(As(Attacker, {"sh", "-c", "mkdir -p \"$1\" && " + std::string(GetParam().script), "sh",
                                 planted.string(), module, (genuine / module).string(), rootsLibrary.string()}));
    StartAsVictim(program);
    ExpectTheGenuineModulesUsed(build);
    EXPECT_FALSE(Maps(pane->ProgramPid(), planted.string()));
    EXPECT_FALSE(MarkLeft()) << "the planted library's code ran";
}

INSTANTIATE_TEST_SUITE_P(Plantings, PlantedBesideABuildTree, ::testing::ValuesIn(Plantings),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(PlantedModules, InstalledByRootTheModulesAreUsedByAnotherUser) {
    const fs::path bin = scratch / "prefix" / TIMBROLA_INSTALLED_PROGRAM_FOLDER;
    const fs::path installed = (bin / TIMBROLA_MODULES_FROM_PROGRAM).lexically_normal();
    for (const fs::path& folder : {bin, installed}) {
        fs::create_directories(folder);
        for (fs::path above = folder; above != scratch; above = above.parent_path())
            fs::permissions(above, fs::perms(0755));
    }
    StartAsVictim(Lay(installed, 0, bin));
    ExpectTheGenuineModulesUsed(installed);
}

// Where a program looks in two places, a file that is regular when looked at may be a FIFO by the time it is
// opened, and the open waits for a writer for ever. The tracer holds any open of the planted terminal module for
// ten seconds; the attacker swaps both planted modules for FIFOs once the dialog is up or the start is held.
TEST_F(PlantedModules, AFifoSwappedInWhileTheProgramStartsHoldsNothingUp) {
    if (FindProgram("strace").empty()) GTEST_SKIP() << "needs strace, to hold the program at an open";
    const fs::path program = VictimsBuildTree();
    const fs::path planted = (build / TIMBROLA_MODULES_FROM_PROGRAM).lexically_normal();
    const auto plant = [&](const std::string& script) {
        for (const char* module : {SoundModule, TerminalModule})
            RunCommand(As(Attacker, {"sh", "-c", "mkdir -p \"$1\" && " + script, "sh", planted.string(), module,
                                     (genuine / module).string()}));
    };
    plant("cp \"$3\" \"$1/$2\"");
    // The sanitizers' leak check can't run under a tracer.
    const char* asan = std::getenv("ASAN_OPTIONS");
    Start(As(Victim, {"strace", "-f", "-qq", "-o", "/dev/null", "-P", (planted / TerminalModule).string(), "-e",
                      "trace=openat", "-e", "inject=openat:delay_enter=10000000", "--", "sh", "-c",
                      "exec \"$0\" 2>\"$1\"", program.string(), (run / "err").string()}),
          60, 12, victimsWork, {"ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0"});
    pane->WaitForText("[>Trumpet <]", std::chrono::milliseconds(1500));
    plant("rm \"$1/$2\" && mkfifo \"$1/$2\"");
    // Where the test fails, a program held at a FIFO's open is let go by a writer that comes and goes.
    struct LetGo {
        fs::path fifo;
        ~LetGo() {
            const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) close(writer);
        }
    } const letGo{planted / TerminalModule};
    ASSERT_TRUE(pane->WaitForText("[>Trumpet <]", std::chrono::seconds(20))) << pane->Screen() << Errors();
    pane->Keys({"F10"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    EXPECT_EQ(Errors(), "");
}

// What stands under a module's name in the victim's build tree, and what the victim is told.
struct InPlace {
    const char* what;
    std::function<void(const fs::path& module, const fs::path& rootsLibrary)> make;
    const char* said;
};

const InPlace InPlaces[] = {
    {"LinkToRootsLibrary", [](const fs::path& module, const fs::path& library) { fs::create_symlink(library, module); },
     "it is a symbolic link, not a regular file"},
    {"Fifo", [](const fs::path& module, const fs::path&) { ASSERT_EQ(mkfifo(module.c_str(), 0644), 0); },
     "it is a FIFO, not a regular file"},
};

void PrintTo(const InPlace& inPlace, std::ostream* out) {
    *out << inPlace.what;
}

class InAModulesPlace : public PlantedModules, public ::testing::WithParamInterface<InPlace> {
protected:
    // The victim's build tree with the module replaced by what the case puts there.
    fs::path Replace(const char* module) {
        const fs::path program = VictimsBuildTree();
        fs::remove(build / module);
        GetParam().make(build / module, rootsLibrary);
        GiveTo(build / module, Victim);
        return program;
    }
    std::string Refusal(const char* module) const {
        return (build / module).string() + " is not loaded: " + GetParam().said;
    }
};

TEST_P(InAModulesPlace, ForTheTerminalTheStartStopsAtOnceAndSaysWhy) {
    const fs::path program = Replace(TerminalModule);
    StartAsVictim(program);
    EXPECT_EQ(pane->WaitForEnd(), "exit 127");
    EXPECT_EQ(Errors(), program.string() + ": cannot start: " + Refusal(TerminalModule) + "\n");
    EXPECT_FALSE(MarkLeft()) << "root's library ran in the victim's process";
}

TEST_P(InAModulesPlace, ForSoundTheDialogGoesOnSilentAndSaysWhy) {
    const fs::path program = Replace(SoundModule);
    StartAsVictim(program);
    ASSERT_TRUE(pane->WaitForText("[>Trumpet <]")) << pane->Screen() << Errors();
    pane->Keys({"Space"});
    EXPECT_TRUE(WaitUntil([&] { return !Errors().empty(); }));
    pane->Keys({"F10"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    EXPECT_EQ(Errors(), program.string() + ": no sound: " + Refusal(SoundModule) + "\n");
    EXPECT_FALSE(MarkLeft()) << "root's library ran in the victim's process";
    EXPECT_TRUE(CapturedSound().empty());
}

INSTANTIATE_TEST_SUITE_P(InPlaces, InAModulesPlace, ::testing::ValuesIn(InPlaces),
                         [](const auto& info) { return std::string(info.param.what); });

// A folder above the victim's build tree that someone else may change, and how the victim is told of it.
struct UnsafeFolder {
    const char* what;
    const char* folder;  // the build tree's parent, in the scratch folder
    void (*make)(const fs::path& folder, const fs::path& build);
    const char* why;
};

const UnsafeFolder UnsafeFolders[] = {
    {"BuildTreeWritableByItsGroup", "shared",
     [](const fs::path&, const fs::path& build) {
         fs::permissions(build, fs::perms::group_write, fs::perm_options::add);
     },
     "shared/build can be written by its group"},
    {"InAFolderWritableByOthersButNotSticky", "open",
     [](const fs::path& folder, const fs::path&) { fs::permissions(folder, fs::perms(0777)); },
     "open can be written by others"},
    {"InAFolderOfTheAttackers", "theirs", [](const fs::path& folder, const fs::path&) { GiveTo(folder, Attacker); },
     "theirs belongs to user 64032, neither root nor this user"},
};

void PrintTo(const UnsafeFolder& unsafe, std::ostream* out) {
    *out << unsafe.what;
}

class BelowAnUnsafeFolder : public PlantedModules, public ::testing::WithParamInterface<UnsafeFolder> {};

TEST_P(BelowAnUnsafeFolder, TheModulesAreRefusedNamingTheFolder) {
    const fs::path folder = scratch / GetParam().folder;
    fs::create_directories(folder);
    if (folder != shared) fs::permissions(folder, fs::perms(0755));
    build = folder / "build";
    const fs::path program = VictimsBuildTree();
    GetParam().make(folder, build);
    StartAsVictim(program);
    EXPECT_EQ(pane->WaitForEnd(), "exit 127");
    EXPECT_EQ(Errors(), program.string() + ": cannot start: " + (build / TerminalModule).string() +
                            " is not loaded: " + (scratch / GetParam().why).string() + "\n");
}

INSTANTIATE_TEST_SUITE_P(UnsafeFolders, BelowAnUnsafeFolder, ::testing::ValuesIn(UnsafeFolders),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
