// The program and its three modules as they are laid out on disk: what it
// links, where it looks for the modules, when it loads them, and what a
// user sees when one is missing or unusable. The program is copied into a
// layout of the test's own and run in a tmux pane (or with no terminal).
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"
#include "tests/terminal/terminal_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path BuiltProgram = TIMBROLA_PROGRAM;
const fs::path BuiltDirectory = BuiltProgram.parent_path();
constexpr const char* SoundModule = "libtimbrola-sound.so";
constexpr const char* QtModule = "libtimbrola-qt.so";
constexpr const char* TerminalModule = "libtimbrola-terminal.so";

// The libraries a file names as needed, one a line, as readelf shows them.
std::string NeededLibraries(const fs::path& file) {
    std::string needed;
    std::istringstream lines(RunCommand({"readelf", "-d", file.string()}));
    for (std::string line; std::getline(lines, line);)
        if (line.find("(NEEDED)") != std::string::npos) needed += line.substr(line.find('[')) + "\n";
    return needed;
}

// A file that is no shared library, longer than an ELF header.
void NotALibrary(const fs::path& file) {
    std::ofstream(file) << std::string(100, '#') << '\n';
}

// True when the process has a file of that name mapped.
bool Maps(pid_t pid, const std::string& name) {
    return ReadText("/proc/" + std::to_string(pid) + "/maps").find(name) != std::string::npos;
}

class ProgramModules : public TerminalFixture {
protected:
    // The program is copied into prefix/bin, as installed with its modules in the installed folder, or into a
    // build tree with its modules beside it.
    fs::path prefix = scratch / "prefix", bin = prefix / TIMBROLA_INSTALLED_PROGRAM_FOLDER;
    fs::path installed = (bin / TIMBROLA_MODULES_FROM_PROGRAM).lexically_normal();
    fs::path build = scratch / "build";

    fs::path Program() const { return program; }

    // The program alone, then each module named into the folder given.
    void CopyProgram(const fs::path& folder) {
        fs::create_directories(folder);
        program = folder / "timbrola";
        fs::copy_file(BuiltProgram, program);
    }
    void CopyModule(const char* module, const fs::path& folder, const char* as = nullptr) const {
        fs::create_directories(folder);
        fs::copy_file(BuiltDirectory / module, folder / (as ? as : module));
    }

    // Runs the program with no terminal, and no display unless extra names one; its status, its standard error
    // in errors.
    ExitStatus RunWithoutTerminal(std::string& errors, const std::vector<std::string>& extra = {}) const {
        ChildSetup setup;
        setup.environment = Environment();
        setup.environment->insert(setup.environment->end(), extra.begin(), extra.end());
        setup.directory = work;
        setup.input = "/dev/null";
        setup.output = run / "out";
        setup.errors = run / "err";
        ChildProcess program({Program().string()}, setup);
        const ExitStatus status = program.Wait();
        errors = ReadText(run / "err");
        EXPECT_EQ(ReadText(run / "out"), "");
        return status;
    }

    // Starts the program in the pane with its standard error in run/err.
    void StartInPane() { Start({"sh", "-c", "exec \"$0\" 2>\"$1\"", Program().string(), (run / "err").string()}); }
    void WaitUntilReady() const { ASSERT_TRUE(pane->WaitForText("[>Trumpet <]")) << pane->Screen(); }

private:
    fs::path program;
};

TEST_F(ProgramModules, TheProgramLinksNeitherTheSoundStackNorAToolkit) {
    const std::string needed = NeededLibraries(BuiltProgram);
    for (const char* library :
         {"SDL2", "sndfile", "asound", "pulse", "canberra", "gio", "Qt6", "xcb", "ncurses", "tinfo"})
        EXPECT_EQ(needed.find(library), std::string::npos) << library << " in\n" << needed;
    for (const char* library : {"SDL2", "canberra"})
        EXPECT_NE(NeededLibraries(BuiltDirectory / SoundModule).find(library), std::string::npos) << library;
    EXPECT_NE(NeededLibraries(BuiltDirectory / QtModule).find("Qt6Widgets"), std::string::npos);
    EXPECT_NE(NeededLibraries(BuiltDirectory / TerminalModule).find("ncurses"), std::string::npos);
}

// The dynamic symbols of a file, defined or undefined, demangled, one a line.
std::string DynamicSymbols(const fs::path& file, const char* which) {
    return RunCommand({"nm", "-D", "-C", which, file.string()});
}

TEST_F(ProgramModules, ModulesAndProgramReachEachOtherOnlyThroughTheEntryRecords) {
    EXPECT_EQ(DynamicSymbols(BuiltProgram, "--defined-only").find("platform::"), std::string::npos);
    const struct {
        const char* module;
        const char* entry;
    } modules[] = {{SoundModule, "timbrola_sound_entry_2"},
                   {QtModule, "timbrola_qt_entry_2"},
                   {TerminalModule, "timbrola_terminal_entry_2"}};
    for (const auto& [module, entry] : modules) {
        const std::string undefined = DynamicSymbols(BuiltDirectory / module, "--undefined-only");
        EXPECT_EQ(undefined.find("platform::"), std::string::npos) << module << " needs\n" << undefined;
        std::istringstream lines(DynamicSymbols(BuiltDirectory / module, "--defined-only"));
        for (std::string line; std::getline(lines, line);) {
            const std::string name = line.substr(line.rfind(' ') + 1);
            if (name.starts_with('_')) continue;  // the linker's own: _init, _edata, ...
            EXPECT_EQ(name, entry) << module << " exports " << line;
        }
    }
}

TEST_F(ProgramModules, InstalledTheModulesAreFoundAndSoundIsLoadedOnceTheDialogIsReadyBeforeAnyPress) {
    CopyProgram(bin);
    for (const char* module : {SoundModule, QtModule, TerminalModule})
        CopyModule(module, installed);
    StartInPane();
    WaitUntilReady();
    const pid_t program = pane->ProgramPid();
    EXPECT_TRUE(Maps(program, TerminalModule));
    EXPECT_FALSE(Maps(program, QtModule)) << "no display: the desktop module is not loaded";
    EXPECT_FALSE(Maps(program, "libQt6"));
    EXPECT_TRUE(WaitUntil([&] { return Maps(program, SoundModule) && Maps(program, "libSDL2"); }))
        << "the sound module is loaded without a press";
    pane->Keys({"Space"});
    EXPECT_TRUE(WaitUntil([&] { return !CapturedSound().empty(); })) << "the press played Trumpet";
    pane->Keys({"F10"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    EXPECT_EQ(ReadText(run / "err"), "");
}

// Each layout looks in its one place only: a module in the other layout's place is not taken.
TEST_F(ProgramModules, WithoutItsSoundModuleTheProgramDoesNotStartAndSaysWhereItLooked) {
    struct Layout {
        fs::path programFolder, lookedIn, otherPlace;
    };
    const fs::path besideBuildTree = (build / TIMBROLA_MODULES_FROM_PROGRAM).lexically_normal();
    for (const Layout& layout : {Layout{bin, installed, bin}, Layout{build, build, besideBuildTree}}) {
        SCOPED_TRACE(layout.programFolder);
        CopyProgram(layout.programFolder);
        CopyModule(TerminalModule, layout.lookedIn);
        CopyModule(SoundModule, layout.otherPlace);
        std::string errors;
        const ExitStatus status = RunWithoutTerminal(errors);
        EXPECT_EQ(status.code, 127) << "as for a missing library";
        EXPECT_EQ(errors, Program().string() + ": cannot start: " + SoundModule + " is missing: looked for " +
                              (layout.lookedIn / SoundModule).string() + "\n");
        EXPECT_TRUE(fs::is_empty(work));
        for (const fs::path& folder : {prefix, build, besideBuildTree.parent_path()})
            fs::remove_all(folder);
    }
}

TEST_F(ProgramModules, TheTerminalModuleIsNotLoadedWhereThereIsNoTerminal) {
    CopyProgram(build);
    CopyModule(SoundModule, build);
    std::string errors;
    EXPECT_EQ(RunWithoutTerminal(errors).code, 1);
    EXPECT_NE(errors.find("no display could be opened, and there is no terminal that can show the dialog"),
              std::string::npos)
        << errors;
}

TEST_F(ProgramModules, WhereADisplayIsNamedTheDesktopModuleIsLoadedAndSaysWhyItOpensNone) {
    CopyProgram(build);
    CopyModule(SoundModule, build);
    const std::string deadDisplay = "DISPLAY=:" + std::to_string(4700 + getpid() % 1000);
    struct {
        bool present;
        int status;
        std::string said;
    } cases[] = {
        {false, 127, Program().string() + ": cannot start: " + QtModule + " is missing: looked for "},
        {true, 1,
         Program().string() + ": no display could be opened, and there is no terminal that can show the dialog\n"},
    };
    for (const auto& [present, status, said] : cases) {
        if (present) CopyModule(QtModule, build);
        std::string errors;
        EXPECT_EQ(RunWithoutTerminal(errors, {deadDisplay}).code, status) << errors;
        EXPECT_EQ(errors.rfind(said, 0), 0u) << errors;
    }
}

// What stands in the terminal module's place, and what the user is told.
struct UnusableModule {
    const char* what;
    void (*make)(const fs::path& module);
    const char* said;
};

const UnusableModule UnusableModules[] = {
    {"Missing", [](const fs::path&) {}, " is missing: looked for "},
    {"NotALibrary", [](const fs::path& module) { NotALibrary(module); }, "invalid ELF header"},
    {"AnotherModule", [](const fs::path& module) { fs::copy_file(BuiltDirectory / SoundModule, module); },
     " is not a module of this version of the program (no timbrola_terminal_entry_2)"},
    {"WritableByOthers",
     [](const fs::path& module) {
         fs::copy_file(BuiltDirectory / TerminalModule, module);
         fs::permissions(module, fs::perms::others_write, fs::perm_options::add);
     },
     " is not loaded: it can be written by others"},
};

void PrintTo(const UnusableModule& module, std::ostream* out) {
    *out << module.what;
}

class UnusableTerminalModule : public ProgramModules, public ::testing::WithParamInterface<UnusableModule> {};

TEST_P(UnusableTerminalModule, WhereTheTerminalIsNeededTheStartStopsAndSaysWhy) {
    CopyProgram(build);
    CopyModule(SoundModule, build);
    GetParam().make(build / TerminalModule);
    StartInPane();
    EXPECT_EQ(pane->WaitForEnd(), "exit 127");
    const std::string errors = ReadText(run / "err");
    EXPECT_EQ(errors.rfind(Program().string() + ": cannot start: ", 0), 0u) << errors;
    EXPECT_NE(errors.find(GetParam().said), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_empty(work));
}

INSTANTIATE_TEST_SUITE_P(Modules, UnusableTerminalModule, ::testing::ValuesIn(UnusableModules),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ProgramModules, ASoundModuleThatCannotBeLoadedLeavesTheProgramSilentAndSaysWhyOnce) {
    CopyProgram(build);
    CopyModule(TerminalModule, build);
    NotALibrary(build / SoundModule);
    StartInPane();
    WaitUntilReady();
    pane->Keys({"Space"});
    pane->Keys({"Tab", "Space"});
    EXPECT_TRUE(pane->WaitForText("[>  Oboe  <]")) << "the dialog goes on\n" << pane->Screen();
    pane->Keys({"F10"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    EXPECT_EQ(ReadText(run / "err"),
              Program().string() + ": no sound: " + (build / SoundModule).string() + ": invalid ELF header\n");
    EXPECT_TRUE(CapturedSound().empty());
}

}  // namespace
