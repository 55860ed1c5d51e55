// The whole application run headless in a scratch directory: the real
// WinMain and dialog procedure on the real dialog manager, with input
// injected as a front end would and the result read as a user would see it.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dialog/dialog_manager.h"
#include "platform/headless/headless_front_end.h"
#include "platform/resources.h"
#include "platform/winapi.h"
#include "render/instrument.h"
#include "tests/support/bound_phase_table.h"
#include "tests/sound/bound_sound_service.h"
#include "tests/support/device_output.h"
#include "tests/support/fresh_process.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/wait_until.h"
#include "ui/main_dialog.h"
#include "wavefile/wave_writer.h"

namespace {

namespace fs = std::filesystem;
using platform::DialogKey;
using platform::DialogManager;
using platform::HeadlessFrontEnd;
using platform::WindowKind;
using platform::WindowView;
using Step = HeadlessFrontEnd::Step;

// The order matters: it is the instruments' order 0, 1, 2, and the first-run test compares it as a
// sequence with the names CreationOrder reports. CreationOrder also filters by this list, so other
// files in a watched directory do not show up.
const std::vector<std::string> FileNames = {"Trumpet.Wav", "Oboe.Wav", "Clarinet.Wav"};

// The result of TopWindow is dereferenced unchecked, so a dialog must be open: the tests call this
// inside steps, while DialogBox is running. The view comes back by value, so a step can keep it
// for checks made after the dialog has closed.
WindowView Dialog() {
    return *DialogManager::Current().TopWindow(WindowKind::Dialog);
}
// The last step of each run here calls this, so that the dialog ends and DialogBox returns to the
// test.
void Close(DialogManager& m) {
    m.SystemCommand(Dialog().id, SC_CLOSE);
}

// The messages that reached the dialog procedure and what it answered.
struct Handled {
    UINT message;
    WPARAM wParam;
    BOOL result;
};
// A global, because a dialog procedure is a plain function that can capture nothing. DialogRun
// empties it at its start, so it holds the messages of the latest run.
std::vector<Handled> handled;

// The entry is added once the real procedure has returned, as its answer is part of it. A message
// handled in the middle of another one's handling therefore stands before that one.
BOOL RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const BOOL result = DLGPROC(dialog, message, wParam, lParam);
    handled.push_back({message, wParam, result});
    return result;
}

// Both values must match exactly. For WM_COMMAND, wParam equals the bare control id only where its
// high word, the notification code, is 0, as it is for a button click.
int Count(UINT message, WPARAM wParam) {
    return static_cast<int>(std::count_if(
        handled.begin(), handled.end(), [&](const Handled& h) { return h.message == message && h.wParam == wParam; }));
}

ModuleInstance Application{&ApplicationResources};

// Runs the real dialog with the steps (in this process) as a new run of the
// program: its phase table starts as at program start. Keeps what DialogBox
// returned, and the run for its front end's first frames.
struct DialogRun {
    // The dialog's whole life passes inside this constructor: once a DialogRun exists, its steps
    // have run and the dialog is closed. A test can therefore build one as a temporary and read
    // what the steps stored in its own variables.
    explicit DialogRun(std::vector<Step> steps) : run(std::move(steps)) {
        handled.clear();
        result = DialogBox(&Application, "Timbrola", nullptr, RecordingProc);
    }
    // Takes the first entry unchecked, so the run must have shown at least one window.
    const WindowView& FirstFrame() const { return run.FrontEnd().FirstFrames().begin()->second; }
    // Members are built in the order of declaration, so the phase table and the sound service are
    // bound before the constructor's body opens the dialog, and they are released after the run.
    const BoundPhaseTable phases;
    const BoundSoundService sound;
    platform::HeadlessRun run;
    int result = 0;
};

// Ids 10, 11 and 12 are the Trumpet, Oboe and Clarinet buttons, so {false, true, true} means that
// Trumpet alone is disabled.
std::vector<bool> EnabledButtons(const WindowView& dialog) {
    std::vector<bool> enabled;
    for (int id = 10; id <= 12; ++id)
        enabled.push_back(dialog.Control(id)->enabled);
    return enabled;
}

// The files a new run writes when it renders the named instruments in this
// order, from a table of its own: a run around it keeps its phases.
void WriteFreshly(const fs::path& directory, const std::vector<int>& instruments) {
    // One table serves the whole loop, so each instrument starts from the phases the one before it
    // left: {0, 1} gives another Oboe.Wav than {1}.
    const BoundPhaseTable fresh;
    for (int k : instruments)
        EXPECT_EQ(WriteInstrumentWave(Instruments[k], (directory / SoundFileNames[k]).c_str()), 1);
}

// Names of the sound files that appeared in a directory, in order of appearance.
class CreationOrder {
public:
    // Non-blocking, so that the reading in Names() ends when the queue is empty instead of waiting
    // for a further event. Events queue up from here on: the object must exist before the run it
    // observes, and files made earlier are not reported.
    explicit CreationOrder(const fs::path& directory) : fd_(inotify_init1(IN_NONBLOCK)) {
        // A name appears by a link (a file made without a name), a rename or a plain create.
        inotify_add_watch(fd_, directory.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    // Closing the inotify descriptor also drops its watch.
    ~CreationOrder() { close(fd_); }
    // Reading takes the events out of the queue although the method is const, so a second call
    // reports just what has happened since the first.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // The events are read in place through a cast pointer, so the buffer needs their
        // alignment.
        alignas(inotify_event) char buffer[8192];
        ssize_t length;
        // A read delivers whole events, so none is split between two rounds. With an empty queue
        // it returns -1, which ends the loop.
        while ((length = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // The name field is padded with null bytes, so the string is built up to the first
                // of them, not from len. An event without a name has len 0 and gives an empty
                // string, which the filter drops.
                const std::string name = event->len ? event->name : "";
                // One file can raise several events, such as a create and then a close after
                // writing. Keeping the first sighting turns Trumpet, Trumpet, Oboe into Trumpet,
                // Oboe.
                if (std::find(FileNames.begin(), FileNames.end(), name) != FileNames.end() &&
                    std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
                // Events vary in size: len counts the padded name after the 16-byte header, so a
                // len of 16 moves p on by 32.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int fd_;
};

struct timespec ModificationTime(const fs::path& file) {
    // Zeroed first, so where stat fails the time returned is 0 rather than an indeterminate value.
    struct stat status {};
    stat(file.c_str(), &status);
    return status.st_mtim;
}

class ApplicationTest : public ::testing::Test {
protected:
    // Made anew for each test. The tests rely on a new ScratchDirectory becoming the current
    // directory, since they go on to use bare file names; those that make further ones and then
    // run the dialog here change back first.
    ScratchDirectory scratch;
};

TEST_F(ApplicationTest, FirstRunMakesTheThreeFilesInOrderAndEndsReady) {
    // The files are the three instruments rendered in table order in one run.
    ScratchDirectory expected;
    WriteFreshly(expected.Path(), {0, 1, 2});
    // Making the second directory moved the current one, and the dialog writes its files to the
    // current directory.
    fs::current_path(scratch.Path());
    CreationOrder order(scratch.Path());
    WindowView ready;
    // This step runs once the preparation is over, so what it sees is the final state; the state
    // before that comes from the first frame.
    const DialogRun run({[&](DialogManager& m) {
        ready = Dialog();
        // Zero is the balanced count: in Win32 the cursor is shown from 0 upwards, so each hide or
        // show has been undone.
        EXPECT_EQ(m.CursorDisplayCount(), 0);
        EXPECT_EQ(m.Cursor(), platform::CursorShape::Arrow);
        Close(m);
    }});

    // Before the pass: what the first frame showed.
    const WindowView& first = run.FirstFrame();
    EXPECT_EQ(first.caption, "Timbrola");
    EXPECT_EQ(first.Control(13)->text, "Preparing Data...");
    EXPECT_EQ(EnabledButtons(first), (std::vector<bool>{false, false, false}));

    EXPECT_EQ(order.Names(), FileNames);
    EXPECT_EQ(EnabledButtons(ready), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(ready.Control(13)->text, " ");
    EXPECT_EQ(ready.focusedControl, 10);
    EXPECT_TRUE(ready.FocusVisible());
    using platform::CursorShape;
    // Exactly two changes are allowed, the wait cursor and then the arrow, so a flicker or a
    // repeated change would fail here too.
    EXPECT_EQ(run.run.FrontEnd().CursorChanges(),
              (std::vector<std::pair<CursorShape, bool>>{{CursorShape::Wait, true}, {CursorShape::Arrow, true}}));
    for (const std::string& name : FileNames)
        EXPECT_EQ(ReadBytes(scratch.Path() / name), ReadBytes(expected.Path() / name)) << name;
}

TEST_F(ApplicationTest, TheTimerFiresOnceAndMessagesAreAnsweredAsDocumented) {
    DialogRun run({[&](DialogManager& m) {
                       // Escape sends the Cancel command, which the procedure leaves unhandled.
                       // The dialog must survive it, or the steps that follow would find no
                       // window.
                       m.Key(Dialog().id, DialogKey::Escape);
                       m.SystemCommand(Dialog().id, SC_MINIMIZE);
                   },
                   [&](DialogManager& m) {
                       EXPECT_TRUE(Dialog().minimized) << "an unhandled system command gets its default handling";
                       m.SystemCommand(Dialog().id, SC_RESTORE);
                   },
                   [&](DialogManager& m) { Close(m); }});
    EXPECT_EQ(run.result, 0);
    ASSERT_FALSE(handled.empty());
    EXPECT_EQ(handled.front().message, WM_INITDIALOG);
    EXPECT_TRUE(handled.front().result);
    // A Win32 timer repeats until it is killed, so a count of one shows that the dialog stops it.
    EXPECT_EQ(Count(WM_TIMER, PreparationTimerId), 1);
    // Gives the answer to the first matching message. The -1 is neither TRUE nor FALSE, so a
    // message that never arrived fails both kinds of check.
    const auto answer = [](UINT message, WPARAM wParam) {
        for (const Handled& h : handled)
            if (h.message == message && h.wParam == wParam) return h.result;
        return -1;
    };
    EXPECT_EQ(answer(WM_COMMAND, IDCANCEL), FALSE);
    EXPECT_EQ(answer(WM_SYSCOMMAND, SC_MINIMIZE), FALSE);
    EXPECT_EQ(answer(WM_SYSCOMMAND, SC_CLOSE), TRUE);
}

TEST_F(ApplicationTest, WhenOnlyTrumpetFailsTheFocusStaysOnItsDisabledButton) {
    // Trumpet's file (7,982 bytes) is the only one over this size limit.
    EXPECT_EXIT(ExitWithTestResult([&] {
                    setenv("SDL_AUDIODRIVER", "dummy", 1);  // the limit is for the sound files only
                    setenv("CANBERRA_DRIVER", "alsa", 1);
                    setenv("CANBERRA_DEVICE", "hw:99", 1);
                    // Passing the size limit raises this signal, which by default kills the
                    // process. Ignored, it lets the write fail with an error the program can
                    // report.
                    signal(SIGXFSZ, SIG_IGN);
                    // Trumpet's 7,982 bytes exceed 7,500 and fail, while the two other files fit
                    // below it.
                    const struct rlimit limit = {7500, 7500};
                    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
                    std::vector<std::string> warnings;
                    WindowView ready, afterKeys;
                    // The first step meets the warning box, which holds up the preparation until
                    // Enter dismisses it; the second therefore sees the dialog with all three
                    // files dealt with.
                    DialogRun({[&](DialogManager& m) {
                                   const auto box = m.TopWindow(WindowKind::MessageBox);
                                   ASSERT_TRUE(box);
                                   warnings.push_back(box->Control(0xFFFF)->text);
                                   m.Key(box->id, DialogKey::Enter);
                               },
                               [&](DialogManager& m) {
                                   ready = Dialog();
                                   m.Key(Dialog().id, DialogKey::Enter);   // no button can take it: the OK command
                                   m.Key(Dialog().id, DialogKey::Escape);  // the Cancel command
                               },
                               [&](DialogManager& m) {
                                   afterKeys = Dialog();
                                   Close(m);
                               }});
                    EXPECT_EQ(warnings, std::vector<std::string>{"Could not create Trumpet.Wav."});
                    EXPECT_EQ(EnabledButtons(ready), (std::vector<bool>{false, true, true}));
                    EXPECT_EQ(ready.focusedControl, 10) << "no other button is chosen instead";
                    EXPECT_FALSE(ready.FocusVisible());
                    EXPECT_EQ(Count(WM_COMMAND, IDOK), 1);
                    EXPECT_EQ(Count(WM_COMMAND, IDCANCEL), 1);
                    EXPECT_EQ(EnabledButtons(afterKeys), EnabledButtons(ready));
                    EXPECT_FALSE(DialogManager::Current().TopWindow(WindowKind::MessageBox));
                    // The failed write must leave no partial file behind, since a later run would
                    // take its name as present.
                    EXPECT_FALSE(fs::exists("Trumpet.Wav"));
                    EXPECT_TRUE(fs::exists("Oboe.Wav") && fs::exists("Clarinet.Wav"));
                }),
                testing::ExitedWithCode(0), "");
}

TEST_F(ApplicationTest, WinMainReturnsZeroAndTheProcessExitsWithIt) {
    // Needs a child process, as std::exit would end the test program itself. WinMain's return
    // value becomes the exit code that is compared with 0.
    EXPECT_EXIT(
        {
            const BoundPhaseTable phases;
            const BoundSoundService sound;
            const platform::HeadlessRun run({[](DialogManager& m) { Close(m); }});
            std::exit(WinMain(&Application, nullptr, const_cast<char*>("ignored words"), SW_SHOWNORMAL));
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ApplicationTest, ASecondRunRewritesNothing) {
    DialogRun({[](DialogManager& m) { Close(m); }});
    std::vector<struct timespec> before;
    for (const std::string& name : FileNames)
        before.push_back(ModificationTime(name));
    // Watched only after the first run, so that run's own files are not among the events.
    CreationOrder order(scratch.Path());

    WindowView ready;
    DialogRun({[&](DialogManager& m) {
        ready = Dialog();
        Close(m);
    }});
    EXPECT_EQ(EnabledButtons(ready), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(ready.Control(13)->text, " ");
    EXPECT_TRUE(order.Names().empty());
    // The times cover what the watch has no event for, such as a write through a descriptor that
    // is still open.
    for (std::size_t i = 0; i < FileNames.size(); ++i) {
        const struct timespec after = ModificationTime(FileNames[i]);
        EXPECT_EQ(after.tv_sec, before[i].tv_sec);
        EXPECT_EQ(after.tv_nsec, before[i].tv_nsec);
    }
}

TEST_F(ApplicationTest, OnlyAMissingOboeIsRenderedAndItStartsFromPhaseZero) {
    ScratchDirectory oboeAlone, afterTrumpet;
    WriteFreshly(oboeAlone.Path(), {1});
    WriteFreshly(afterTrumpet.Path(), {0, 1});
    // Instruments 0 and 2 are put in place, which leaves Oboe, number 1, as the one the run has to
    // make.
    WriteFreshly(scratch.Path(), {0, 2});
    fs::current_path(scratch.Path());
    const auto trumpet = ReadBytes("Trumpet.Wav");
    CreationOrder order(scratch.Path());

    DialogRun({[](DialogManager& m) { Close(m); }});
    EXPECT_EQ(order.Names(), std::vector<std::string>{"Oboe.Wav"});
    EXPECT_EQ(ReadBytes("Oboe.Wav"), ReadBytes(oboeAlone.Path() / "Oboe.Wav"));
    // Shows that the comparison above can tell the two cases apart: after Trumpet the phases
    // differ, and so do Oboe's bytes.
    EXPECT_NE(ReadBytes("Oboe.Wav"), ReadBytes(afterTrumpet.Path() / "Oboe.Wav"));
    EXPECT_EQ(ReadBytes("Trumpet.Wav"), trumpet);
}

TEST_F(ApplicationTest, AnyDirectoryEntryNamedLikeTheFileCountsAsPresent) {
    // The lambdas capture nothing, so they convert to plain function pointers. They use bare file
    // names and so act on the current directory.
    struct Planted {
        const char* what;
        void (*plant)();
        void (*check)();
    };
    const Planted cases[] = {
        {"an empty file", [] { std::ofstream("Clarinet.Wav"); }, [] { EXPECT_EQ(fs::file_size("Clarinet.Wav"), 0u); }},
        {"a foreign file", [] { std::ofstream("Clarinet.Wav") << "not a sound"; },
         [] {
             EXPECT_EQ(ReadBytes("Clarinet.Wav"),
                       (std::vector<unsigned char>{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'}));
         }},
        {"a directory", [] { fs::create_directory("Clarinet.Wav"); },
         [] { EXPECT_TRUE(fs::is_directory("Clarinet.Wav")); }},
    };
    for (const Planted& planted : cases) {
        SCOPED_TRACE(planted.what);
        // A fresh directory for each case, made before planting because the entry goes into the
        // current directory.
        ScratchDirectory directory;
        planted.plant();
        WindowView ready;
        DialogRun({[&](DialogManager& m) {
            ready = Dialog();
            Close(m);
        }});
        EXPECT_TRUE(ready.Control(12)->enabled);
        EXPECT_FALSE(DialogManager::Current().TopWindow(WindowKind::MessageBox));
        // The planted entry must come through unchanged: it counts as present by its name,
        // whatever it holds.
        planted.check();
    }
}

TEST_F(ApplicationTest, WhereNothingCanBeCreatedThreeWarningsFollowOneAnother) {
    // Others may pass through the scratch directory, and write in its "sounds".
    fs::permissions(scratch.Path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    const fs::path sounds = scratch.Path() / "sounds";
    fs::create_directory(sounds);
    fs::permissions(sounds, fs::perms::all);
    const fs::path locked = scratch.Path() / "locked";
    fs::create_directory(locked);
    // The mode rwxr-xr-x lets others enter and list but not write. That is enough when the child
    // gives up root, since the directory then belongs to another user.
    fs::permissions(locked, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);

    EXPECT_EXIT(
        ExitWithTestResult([&] {
            // As root a directory's mode does not stop us: become nobody first.
            if (geteuid() == 0) {
                // The group goes first: once the user id is no longer root's, the process may not
                // change its group.
                ASSERT_EQ(setgid(65534), 0);
                ASSERT_EQ(setuid(65534), 0);
            } else {
                // Without root the child still owns the directory, so the owner's write permission
                // has to go instead.
                fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
            }
            fs::current_path(locked);
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIODELAY", "0", 1);
            // An absolute path outside the locked directory, where the device's file could not be
            // created.
            setenv("SDL_DISKAUDIOFILE", (sounds / "warnings.raw").c_str(), 1);
            // libcanberra finds no card: the warnings are the built-in tone, on the disk device.
            setenv("CANBERRA_DRIVER", "alsa", 1);
            setenv("CANBERRA_DEVICE", "hw:99", 1);

            std::vector<std::string> warnings;
            const fs::path heard = sounds / "warnings.raw";
            // Used for three steps, one for each file that cannot be made. Each call must find a
            // box open, and its click on OK lets the preparation go on to the next file.
            const auto dismissWarning = [&](DialogManager& m) {
                // The warning sound plays on while the box is up; wait until it has been heard.
                WaitUntil([&] { return fs::exists(heard) && fs::file_size(heard) > 0; }, std::chrono::seconds(5));
                EXPECT_GT(fs::exists(heard) ? fs::file_size(heard) : 0, 0u) << "the warning is heard";
                const auto box = m.TopWindow(WindowKind::MessageBox);
                ASSERT_TRUE(box);
                EXPECT_EQ(box->caption, "Timbrola");
                EXPECT_EQ(box->icon, platform::MessageIcon::Exclamation);
                EXPECT_FALSE(Dialog().enabled) << "the box is modal";
                for (const auto& control : box->controls)
                    if (control.kind == platform::ControlKind::StaticText) warnings.push_back(control.text);
                m.Click(box->id, IDOK);
            };
            WindowView ready;
            DialogRun({dismissWarning, dismissWarning, dismissWarning,
                       [&](DialogManager& m) {
                           // The view is taken before the two keys are sent, so it shows the state
                           // that the preparation left.
                           ready = Dialog();
                           m.Key(Dialog().id, DialogKey::Enter);
                           m.Key(Dialog().id, DialogKey::Space);
                       },
                       [](DialogManager& m) { Close(m); }});
            EXPECT_EQ(warnings, (std::vector<std::string>{"Could not create Trumpet.Wav.", "Could not create Oboe.Wav.",
                                                          "Could not create Clarinet.Wav."}));
            EXPECT_EQ(EnabledButtons(ready), (std::vector<bool>{false, false, false}));
            EXPECT_EQ(ready.Control(13)->text, " ");
            EXPECT_EQ(ready.focusedControl, 10) << "the focus request is made for the disabled Trumpet button";
            EXPECT_FALSE(ready.FocusVisible());
            EXPECT_EQ(Count(WM_COMMAND, 10), 0) << "a disabled button takes no key";
        }),
        testing::ExitedWithCode(0), "");
    // Checked in the parent after the child has ended; the directory can still be listed, as its
    // read permission was kept.
    EXPECT_TRUE(fs::is_empty(locked));
}

TEST_F(ApplicationTest, APressPlaysTheFileToTheEndBeforeTheDialogGoesOn) {
    const fs::path capture = scratch.Path() / "played.raw";
    EXPECT_EXIT(ExitWithTestResult([&] {
                    setenv("SDL_AUDIODRIVER", "disk", 1);
                    setenv("SDL_DISKAUDIODELAY", "0", 1);
                    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
                    DialogRun({[](DialogManager& m) {
                                   // The focus starts on Trumpet, so Tab moves it to Oboe, id 11,
                                   // and Space presses that button.
                                   m.Key(Dialog().id, DialogKey::Tab);
                                   m.Key(Dialog().id, DialogKey::Space);
                               },
                               [&](DialogManager& m) {
                                   // The press has returned: the whole sound has been handed to the device already. The
                                   // disk driver writes it through a stdio buffer, flushed as the device's silence
                                   // after it follows.
                                   const auto file = ReadBytes("Oboe.Wav");
                                   // The samples follow the 44 bytes of a plain PCM wave header
                                   // (12 for RIFF, 24 for the format, 8 for the data chunk's
                                   // head), which are not played.
                                   const std::vector<unsigned char> sound(file.begin() + 44, file.end());
                                   // Reads the capture again at each call, because the file is
                                   // still growing while WaitUntil polls.
                                   const auto heard = [&] {
                                       return deviceoutput::PlayedExactly(ReadBytes(capture), sound,
                                                                          deviceoutput::U8Mono);
                                   };
                                   WaitUntil([&] { return bool(heard()); }, std::chrono::seconds(10));
                                   EXPECT_TRUE(heard());
                                   EXPECT_EQ(Count(WM_COMMAND, 11), 1);
                                   Close(m);
                               }});
                }),
                testing::ExitedWithCode(0), "");
}

}  // namespace
