// The real program at a terminal with no display: a tmux pane, keys and
// mouse reports typed into it, the screen read back, the sound captured by
// SDL's disk driver and compared with the file read by libsndfile.
#include <sndfile.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "terminal_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/device_output.h"

#ifndef TIMBROLA_PROGRAM
#error "TIMBROLA_PROGRAM must name the timbrola executable"
#endif

namespace {

namespace fs = std::filesystem;

const char* const SoundFiles[] = {"Trumpet.Wav", "Oboe.Wav", "Clarinet.Wav"};

// The sample bytes of a WAVE file, as libsndfile reads them.
std::vector<unsigned char> SamplesOf(const fs::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound) return {};
    std::vector<unsigned char> samples(static_cast<std::size_t>(info.frames * info.channels));
    samples.resize(
        static_cast<std::size_t>(sf_read_raw(sound, samples.data(), static_cast<sf_count_t>(samples.size()))));
    sf_close(sound);
    return samples;
}

class TerminalProgram : public TerminalFixture {
protected:
    TmuxPane& StartProgram(int columns = 60, int rows = 12) { return Start({TIMBROLA_PROGRAM}, columns, rows); }

    bool AllFilesIn(const fs::path& dir) const {
        for (const char* name : SoundFiles)
            if (!fs::exists(dir / name)) return false;
        return true;
    }

    // Waits until preparation has ended with the focus shown on Trumpet.
    void WaitUntilReady() const {
        ASSERT_TRUE(pane->WaitForText("[>Trumpet <]")) << pane->Screen();
        ASSERT_TRUE(AllFilesIn(work));
    }

    // The text between the borders on the status line of the dialog.
    std::string StatusLine() const {
        const StyledScreen screen = pane->Styled();
        for (std::size_t row = 0; row < screen.rows.size(); ++row) {
            const std::string text = screen.Text(row);
            if (text.find(" Timbrola ") == std::string::npos) continue;
            const std::string status = screen.Text(row + 5);
            const std::size_t left = status.find('x'), right = status.rfind('x');
            return left < right ? status.substr(left + 1, right - left - 1) : status;
        }
        return "(no dialog)";
    }

    // Waits until the device got the file's samples whole, maybe after whole buffers of silence, and nothing else.
    void ExpectPlayed(const char* fileName) const {
        const std::vector<unsigned char> samples = SamplesOf(work / fileName);
        ASSERT_FALSE(samples.empty());
        const auto played = [&] { return deviceoutput::PlayedExactly(CapturedSound(), samples, deviceoutput::U8Mono); };
        WaitUntil([&] { return bool(played()); });
        EXPECT_TRUE(played()) << fileName;
    }
};

TEST_F(TerminalProgram, FirstRunPreparesTheFilesPlaysOboeIgnoresEscAndClosesWithF10) {
    StartProgram();
    WaitUntilReady();
    const StyledScreen ready = pane->Styled();
    for (const char* label : {"Trumpet", "Oboe", "Clarinet"}) {
        ASSERT_TRUE(ready.StyleOf(label)) << label;
        EXPECT_FALSE(ready.StyleOf(label)->dim) << label << " is enabled";
    }
    EXPECT_EQ(StatusLine().find_first_not_of(' '), std::string::npos) << '"' << StatusLine() << '"';
    EXPECT_EQ(pane->Screen().find("busy"), std::string::npos) << "the hourglass is gone";

    pane->Keys({"Tab"});
    ASSERT_TRUE(pane->WaitForText("[>  Oboe  <]")) << pane->Screen();
    pane->Keys({"Space"});
    ExpectPlayed("Oboe.Wav");
    EXPECT_EQ(pane->Screen().find("disk"), std::string::npos) << "the sound driver's notes stay off the screen";

    const std::string before = pane->Screen();
    // Keys are handled in turn: once Tab and Shift+Tab have moved the focus away and back, Esc has been handled.
    pane->Keys({"Escape", "Tab"});
    ASSERT_TRUE(pane->WaitForText("[>Clarinet<]")) << pane->Screen();
    pane->Keys({"BTab"});
    ASSERT_TRUE(pane->WaitForText("[>  Oboe  <]")) << pane->Screen();
    EXPECT_EQ(pane->Screen(), before) << "Esc changes nothing";
    EXPECT_FALSE(pane->Status()) << "Esc does not close the dialog";

    pane->Keys({"F10"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    ExpectTerminalRestored();
}

TEST_F(TerminalProgram, AMouseClickPlaysClarinetAndAltF4Closes) {
    StartProgram();
    WaitUntilReady();
    const auto [column, row] = CellOf("Clarinet");
    pane->Click(column, row);
    ExpectPlayed("Clarinet.Wav");
    EXPECT_TRUE(pane->WaitForText("[>Clarinet<]")) << "the click moved the focus";

    pane->Keys({"M-F4"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    ExpectTerminalRestored();
}

TEST_F(TerminalProgram, OnAMonochromeVt100ButtonsAreReverseFacesAndF10StillCloses) {
    Start({TIMBROLA_PROGRAM}, 60, 12, {}, {"TERM=vt100"});
    WaitUntilReady();
    const StyledScreen screen = pane->Styled();
    for (const char* label : {"Trumpet", "Oboe", "Clarinet"}) {
        ASSERT_TRUE(screen.StyleOf(label)) << label;
        EXPECT_TRUE(screen.StyleOf(label)->reverse) << label << " is a raised face";
        EXPECT_EQ(screen.StyleOf(label)->background, -1) << "no colours on a vt100";
    }
    EXPECT_TRUE(screen.StyleOf(">Trumpet")->bold) << "the focus is bold as well as marked";
    EXPECT_FALSE(screen.StyleOf("Oboe")->bold);
    pane->Keys({"F10"});  // a vt100's description has no F10: the xterm sequence is known all the same
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    ExpectTerminalRestored();
}

TEST_F(TerminalProgram, OnATerminalWithoutCursorAddressingItSaysSoInOneLineAndExitsWithOne) {
    Start({TIMBROLA_PROGRAM}, 200, 12, {}, {"TERM=dumb"});  // wide enough for the line unwrapped
    EXPECT_EQ(pane->WaitForEnd(), "exit 1");
    EXPECT_NE(pane->Screen().find("no display could be opened, and there is no terminal that can show the dialog"),
              std::string::npos)
        << pane->Screen();
    EXPECT_TRUE(fs::is_empty(work)) << "no sound file is made for a dialog nobody sees";
}

TEST_F(TerminalProgram, WithNoSoundDeviceTheDefaultSoundRingsTheTerminalsBell) {
    std::ofstream(work / "Oboe.Wav") << "not a sound";  // present, so kept; undecodable, so the default sound
    // A card that isn't there, and for libcanberra a sound server that isn't there.
    Start({TIMBROLA_PROGRAM}, 60, 12, {},
          {"SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99", "CANBERRA_DRIVER=pulse",
           "PULSE_SERVER=unix:" + (scratch / "no-server").string()});
    WaitUntilReady();
    EXPECT_EQ(pane->Format("#{window_bell_flag}"), "0") << "no bell before the press";
    pane->Keys({"Tab", "Space"});
    EXPECT_TRUE(WaitUntil([&] { return pane->Format("#{window_bell_flag}") == "1"; }));
    pane->Keys({"F10"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
}

TEST_F(TerminalProgram, OnATerminalTypeWithoutATerminfoEntryItNamesTheTypeInOneLineAndExitsWithOne) {
    Start({TIMBROLA_PROGRAM}, 200, 12, {}, {"TERM=timbrola-unheard-of"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 1");
    const std::string screen = pane->Screen();
    const std::size_t line = screen.find(
        "no display could be opened, and the terminal type \"timbrola-unheard-of\" in "
        "TERM has no terminfo entry here\n");
    EXPECT_NE(line, std::string::npos) << screen;
    EXPECT_EQ(screen.find_first_not_of("\n", screen.find('\n', line)), std::string::npos) << "one line:\n" << screen;
    EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(TerminalProgram, ShowsTheHourglassBeforeThePreparationPassAndGivesThePointerBack) {
    // script sits between the pane and the program and keeps every byte the program wrote.
    const fs::path typescript = run / "typescript";
    Start({"script", "-q", "-c", TIMBROLA_PROGRAM, typescript.string()});
    WaitUntilReady();
    pane->Keys({"F10"});
    ASSERT_EQ(pane->WaitForEnd(), "exit 0");

    const std::string written = ReadText(typescript);
    const std::size_t preparing = written.find("Preparing Data...");
    const std::size_t busy = written.find(" busy ");
    const std::size_t watch = written.find("\033]22;watch\033\\");
    const std::size_t arrow = written.find("\033]22;left_ptr\033\\");
    const std::size_t reset = written.rfind("\033]22;xterm\033\\");
    ASSERT_NE(preparing, std::string::npos);
    ASSERT_NE(busy, std::string::npos);
    ASSERT_NE(watch, std::string::npos);
    ASSERT_NE(arrow, std::string::npos);
    ASSERT_NE(reset, std::string::npos);
    EXPECT_LT(preparing, busy) << "the first frame is out before the pass starts";
    EXPECT_LT(busy, watch);
    EXPECT_LT(watch, arrow);
    EXPECT_LT(arrow, reset) << "the terminal gets its own pointer back at the end";
}

TEST_F(TerminalProgram, WhereNothingCanBeCreatedThreeWarningsComeOneAfterAnother) {
    // In a directory the program may enter but not write. Root ignores the mode, so as root it runs as an
    // unprivileged user, from a copy (with its modules beside it) that user can run.
    const fs::path locked = scratch / "locked";
    const fs::path program = scratch / "timbrola";
    fs::create_directory(locked);
    fs::copy_file(TIMBROLA_PROGRAM, program);
    for (const char* module : {"libtimbrola-sound.so", "libtimbrola-terminal.so"})
        fs::copy_file(fs::path(TIMBROLA_PROGRAM).parent_path() / module, scratch / module);
    // With no sound device either: the warning sound becomes the terminal's bell.
    const std::vector<std::string> noDevice{"SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99"};
    if (geteuid() == 0) {
        fs::permissions(locked, fs::perms(0755));
        Start({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", program.string()}, 60, 12, locked,
              noDevice);
    } else {
        fs::permissions(locked, fs::perms(0555));
        Start({program.string()}, 60, 12, locked, noDevice);
    }

    const char* const dismissKeys[] = {"Enter", "Space", "Enter"};
    for (int k = 0; k < 3; ++k) {
        const std::string warning = std::string("Could not create ") + SoundFiles[k] + ".";
        ASSERT_TRUE(pane->WaitForText(warning)) << pane->Screen();
        // The flag stays up once rung, in a session nobody looks at.
        if (k == 0) {
            EXPECT_TRUE(WaitUntil([&] { return pane->Format("#{window_bell_flag}") == "1"; }));
        }
        const std::string screen = pane->Screen();
        for (int other = 0; other < 3; ++other) {
            if (other == k) continue;
            EXPECT_EQ(screen.find(SoundFiles[other]), std::string::npos) << "one box at a time";
        }
        const StyledScreen styled = pane->Styled();
        for (std::size_t row = 0; row < styled.rows.size(); ++row) {
            if (styled.Text(row).find(warning) == std::string::npos) continue;
            EXPECT_NE(styled.Text(row - 2).find(" Timbrola "), std::string::npos) << "the box's caption";
            EXPECT_NE(styled.Text(row).find("/!\\"), std::string::npos) << "the exclamation icon";
        }
        EXPECT_NE(screen.find("[> OK <]"), std::string::npos);
        EXPECT_EQ(screen.find(" busy "), std::string::npos) << "the box waits for OK, nothing is busy:\n" << screen;
        EXPECT_EQ(screen.find("F9 Minimize"), std::string::npos) << "F9 does nothing under the box";
        pane->Keys({dismissKeys[k]});
        ASSERT_TRUE(WaitUntil([&] { return pane->Screen().find(warning) == std::string::npos; })) << pane->Screen();
    }
    ASSERT_TRUE(WaitUntil([&] { return StatusLine().find_first_not_of(' ') == std::string::npos; })) << pane->Screen();
    const StyledScreen done = pane->Styled();
    for (const char* label : {"Trumpet", "Oboe", "Clarinet"}) {
        ASSERT_TRUE(done.StyleOf(label)) << label;
        EXPECT_TRUE(done.StyleOf(label)->dim) << label << " stays greyed";
    }
    EXPECT_EQ(pane->Screen().find("[>"), std::string::npos) << "the focus on a disabled button does not show";
    EXPECT_TRUE(fs::is_empty(locked));

    pane->Keys({"F10"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    ExpectTerminalRestored();
}

TEST_F(TerminalProgram, ATerminalTooSmallSaysSoAndTheDialogComesWhenItIsEnlarged) {
    StartProgram(40, 6);
    ASSERT_TRUE(pane->WaitForText("too small")) << pane->Screen();
    EXPECT_NE(pane->Screen().find("46x8"), std::string::npos) << pane->Screen();
    // The preparation timer (1 ms) is due long before the program handles a resize typed after the notice
    // showed; a second resize is handled only after a preparation pass that ran would have ended.
    for (const int columns : {41, 42}) {
        pane->Resize(columns, 6);
        ASSERT_TRUE(pane->WaitForText(std::to_string(columns) + "x6")) << pane->Screen();
    }
    EXPECT_TRUE(fs::is_empty(work)) << "the preparation pass waits until the dialog has been seen";

    pane->Resize(60, 12);
    WaitUntilReady();
    EXPECT_EQ(pane->Screen().find("too small"), std::string::npos);
    pane->Resize(30, 12);
    ASSERT_TRUE(pane->WaitForText("too small")) << pane->Screen();
    pane->Resize(50, 10);
    ASSERT_TRUE(pane->WaitForText("[>Trumpet <]")) << pane->Screen();

    pane->Keys({"F10"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    ExpectTerminalRestored();
}

// Each signal whose default ends the process, typed or sent from outside.
TEST_F(TerminalProgram, ASignalRestoresTheTerminalAndTheProgramDiesOfIt) {
    const struct {
        int signal;
        const char* key;  // typed at the terminal, or empty: sent with kill
    } cases[] = {{SIGINT, "C-c"}, {SIGQUIT, "C-\\"}, {SIGTERM, ""}, {SIGHUP, ""},   {SIGSEGV, ""},
                 {SIGBUS, ""},    {SIGFPE, ""},      {SIGILL, ""},  {SIGABRT, ""},  {SIGPIPE, ""},
                 {SIGALRM, ""},   {SIGUSR1, ""},     {SIGUSR2, ""}, {SIGXCPU, ""},  {SIGVTALRM, ""},
                 {SIGPROF, ""},   {SIGSYS, ""},      {SIGTRAP, ""}, {SIGRTMIN, ""}, {SIGRTMAX, ""}};
    // The program's own handling, not the sanitizer's report of a fault.
    std::vector<std::string> environment;
    if (const char* options = std::getenv("ASAN_OPTIONS"))
        environment.push_back(std::string("ASAN_OPTIONS=") + options +
                              ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0");
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        fs::remove_all(run);
        fs::create_directories(run);
        Start({TIMBROLA_PROGRAM}, 60, 12, {}, environment);
        WaitUntilReady();
        if (*c.key) {
            pane->Keys({c.key});
        } else {
            kill(pane->ProgramPid(), c.signal);
        }
        EXPECT_EQ(pane->WaitForEnd(), "signal " + std::to_string(c.signal));
        ExpectTerminalRestored();
        pane.reset();
    }
}

// A signal ignored by the shell that started the program stays ignored: F10 after it still closes.
TEST_F(TerminalProgram, ASignalIgnoredFromTheStartStaysIgnored) {
    const struct {
        int signal;
        const char* name;  // as the shell's trap takes it
    } cases[] = {{SIGHUP, "HUP"}, {SIGXFSZ, "XFSZ"}, {SIGUSR1, "USR1"}};
    for (const auto& [signal, name] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(run);
        fs::create_directories(run);
        Start({"sh", "-c", std::string("trap '' ") + name + "; exec \"$0\"", TIMBROLA_PROGRAM});
        WaitUntilReady();
        kill(pane->ProgramPid(), signal);
        pane->Keys({"F10"});
        EXPECT_EQ(pane->WaitForEnd(), "exit 0");
        ExpectTerminalRestored();
        pane.reset();
    }
}

TEST_F(TerminalProgram, WithHangUpsIgnoredAClosedTerminalEndsTheProgramAsACloseWould) {
    Start({"sh", "-c", "trap '' HUP; exec \"$0\"", TIMBROLA_PROGRAM});
    WaitUntilReady();
    pane->Hangup();
    EXPECT_EQ(pane->WaitForEnd(), "exit 0") << "it spins on a terminal that is gone";
}

TEST_F(TerminalProgram, KeysLeftUnreadAtTheEndNeverReachTheShell) {
    StartProgram();
    WaitUntilReady();
    pane->Keys({"F10", "x", "~"});  // one write: the program ends with the last two unread
    ASSERT_EQ(pane->WaitForEnd(), "exit 0");
    pane->Keys({"Z"});
    ASSERT_TRUE(WaitUntil([&] { return pane->TypedAfterEnd().find('Z') != std::string::npos; }));
    EXPECT_EQ(pane->TypedAfterEnd(), "Z");
}

TEST_F(TerminalProgram, CtrlQClosesAsF10DoesAndTheFrameSaysSo) {
    StartProgram();
    WaitUntilReady();
    EXPECT_NE(pane->Screen().find(" F10/Ctrl+Q Close "), std::string::npos) << pane->Screen();
    pane->Keys({"C-q"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    ExpectTerminalRestored();
}

// Terminal types whose description knows neither keypad Enter nor the SGR mouse report, as inside tmux or screen.
TEST_F(TerminalProgram, KeypadEnterAndClicksPastColumn223WorkOnScreenAndTmuxTypes) {
    for (const char* type : {"screen", "tmux-256color"}) {
        SCOPED_TRACE(type);
        fs::remove_all(run);
        fs::create_directories(run);
        Start({TIMBROLA_PROGRAM}, 480, 12, {}, {std::string("TERM=") + type});
        WaitUntilReady();
        EXPECT_EQ(pane->Format("#{mouse_sgr_flag}"), "1") << "mouse reports asked for in the SGR form";
        pane->Keys({"Tab", "KPEnter"});
        ExpectPlayed("Oboe.Wav");

        fs::remove(run / "sound.raw");
        const auto [column, row] = CellOf("Clarinet");
        ASSERT_GT(column, 223);
        pane->Click(column, row);
        ExpectPlayed("Clarinet.Wav");
        pane->Keys({"F10"});
        EXPECT_EQ(pane->WaitForEnd(), "exit 0");
        ExpectTerminalRestored();
        pane.reset();
    }
}

TEST(TerminalProgramStart, WithNeitherDisplayNorTerminalItPrintsOneLineAndExitsWithOne) {
    const ScratchDirectory scratch(ScratchDirectory::Use::Aside);
    const fs::path dir = scratch / "work";
    fs::create_directory(dir);
    ChildSetup setup;
    setup.environment = EnvironmentWith({"TERM=xterm-256color"}, {"DISPLAY", "WAYLAND_DISPLAY"});
    setup.directory = dir;
    setup.input = "/dev/null";
    setup.output = scratch / "printed";
    setup.errors = scratch / "complaint";
    ChildProcess program({TIMBROLA_PROGRAM}, setup);
    ASSERT_TRUE(program.Running());
    const ExitStatus status = program.Wait();
    const std::string printed = ReadText(scratch / "printed");
    const std::string complaint = ReadText(scratch / "complaint");
    EXPECT_EQ(status.signal, 0);
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), 1) << complaint;
    EXPECT_TRUE(complaint.ends_with("\n")) << complaint;
    EXPECT_NE(complaint.find("terminal"), std::string::npos) << complaint;
    EXPECT_TRUE(fs::is_empty(dir)) << "no sound file is made when nothing can show the dialog";
}

}  // namespace
