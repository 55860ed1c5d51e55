// Start-up and click latency of the program on the Qt front end: offscreen,
// or on the display QT_QPA_PLATFORM names (xcb on an X server, for instance).
//
// StartupReady: from process start to the dialog shown and ready (three
// files present, three enabled buttons, the ready frame painted), in an
// empty directory and in one where all files are present, alternating, as
// a ratio: making the three files should add at most 15 %. Each start is a
// new process running the program's start-up (this executable again, with
// an observing front end over the real Qt one, then WinMain).
//
// ClickToFirstSample: from a click on "Trumpet" (a window-system mouse
// event) to the first sample arriving at a PulseAudio server's sink, read
// back from its monitor (an upper bound: it includes the sink's rendering
// and one 1.45 ms monitor fragment). Goal: under 10 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/startup/private_sound_server.h"
#include "bench/startup/ready_observer.h"
#include "platform/dialog/dialog_manager.h"
#include "platform/dialog/dialog_session.h"
#include "platform/qt/qt_front_end.h"
#include "platform/resources.h"
#include "platform/winapi.h"
#include "tests/support/bound_phase_table.h"
#include "tests/sound/bound_sound_service.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* ChildFlag = "--startup-child";
constexpr int ReadyDescriptor = 3;

// The program's start-up as the layer does it, with the observer between
// the dialog manager and the Qt front end.
int RunProgram(const std::function<void(const ReadyObserver&)>& onReady, const ReadyObserver::Idle& whenIdle) {
    int argc = 1;
    char name[] = "timbrola";
    char* argv[] = {name, nullptr};
    platform::DialogManager manager;
    const BoundPhaseTable phases;
    const BoundSoundService sound;
    const std::unique_ptr<platform::FrontEnd> qt = platform::OpenQtFrontEnd(argc, argv, manager).frontEnd;
    if (!qt) return 1;
    std::unique_ptr<ReadyObserver> observer;
    observer = std::make_unique<ReadyObserver>(
        *qt, [&] { onReady(*observer); }, whenIdle);
    const platform::DialogSession session(manager, *observer);
    ModuleInstance instance{&ApplicationResources};
    char commandLine[] = "";
    return WinMain(&instance, nullptr, commandLine, SW_SHOWNORMAL);
}

bool Close(platform::WindowId dialog) {
    platform::DialogManager::Current().SystemCommand(dialog, SC_CLOSE);
    return true;
}

// Writes one byte when ready, then the preparation pass's seconds (a double); closes the dialog.
int RunStartupChild() {
    return RunProgram(
        [](const ReadyObserver& observer) {
            const char ready = 1;
            const double pass = observer.HourglassSeconds();
            if (write(ReadyDescriptor, &ready, 1) != 1 || write(ReadyDescriptor, &pass, sizeof pass) != sizeof pass)
                std::abort();
        },
        Close);
}

// A new folder of that name in parent.
fs::path NewDirectory(const fs::path& parent, const char* name) {
    fs::create_directory(parent / name);
    return parent / name;
}

// A 0700 folder for XDG_RUNTIME_DIR inside scratch.
fs::path PrivateRuntimeDirectory(const fs::path& scratch) {
    const fs::path runtime = scratch / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    return runtime;
}

struct Start {
    double ready = -1;  // seconds from spawning to the ready signal; negative on failure
    double pass = 0;    // seconds of the preparation pass
};

// Starts the program in directory and waits for it to end.
Start StartOnce(const fs::path& directory, const fs::path& runtime) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return {};
    ChildSetup setup;
    setup.descriptors = {{ready[1], ReadyDescriptor}};
    setup.directory = directory;
    std::vector<std::string> variables = {"XDG_RUNTIME_DIR=" + runtime.string(), "SDL_AUDIODRIVER=dummy"};
    if (!std::getenv("QT_QPA_PLATFORM")) variables.emplace_back("QT_QPA_PLATFORM=offscreen");
    setup.environment = EnvironmentWith(variables);

    const Clock::time_point start = Clock::now();
    ChildProcess child({"/proc/self/exe", ChildFlag}, setup);
    close(ready[1]);
    char signal = 0;
    const bool signalled = child.Running() && read(ready[0], &signal, 1) == 1;
    const Clock::time_point end = Clock::now();
    Start result;
    const bool timed = signalled && read(ready[0], &result.pass, sizeof result.pass) == sizeof result.pass;
    close(ready[0]);
    if (!timed || child.Wait().code != 0) return {};
    result.ready = std::chrono::duration<double>(end - start).count();
    return result;
}

void StartupReady(benchmark::State& state) {
    const ScratchDirectory scratchDirectory(ScratchDirectory::Use::Aside);
    const fs::path& scratch = scratchDirectory.Path();
    const fs::path runtime = PrivateRuntimeDirectory(scratch);
    // The present files are the program's own, made by one untimed start.
    const fs::path present = NewDirectory(scratch, "present");
    if (StartOnce(present, runtime).ready < 0 || StartOnce(present, runtime).ready < 0) {
        state.SkipWithError("the program did not start");
        return;
    }
    double missingTotal = 0, presentTotal = 0, passTotal = 0;
    for (auto _ : state) {
        const fs::path empty = NewDirectory(scratch, "empty");
        const Start missing = StartOnce(empty, runtime);
        fs::remove_all(empty);
        const Start found = StartOnce(present, runtime);
        if (missing.ready < 0 || found.ready < 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        missingTotal += missing.ready;
        presentTotal += found.ready;
        passTotal += missing.pass;
        state.SetIterationTime(missing.ready + found.ready);
    }
    using benchmark::Counter;
    state.counters["empty_dir_ms"] = Counter(missingTotal * 1e3, Counter::kAvgIterations);
    state.counters["files_present_ms"] = Counter(presentTotal * 1e3, Counter::kAvgIterations);
    state.counters["making_files_ms"] = Counter(passTotal * 1e3, Counter::kAvgIterations);
    state.counters["ratio"] = presentTotal > 0 ? missingTotal / presentTotal : 0;
}
BENCHMARK(StartupReady)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

QPushButton* PlayButton(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (window->isVisible() && button->accessibleName() == QLatin1String(name)) return button;
    return nullptr;
}

void ClickToFirstSample(benchmark::State& state) {
    const ScratchDirectory scratchDirectory(ScratchDirectory::Use::Aside);
    const fs::path& scratch = scratchDirectory.Path();
    const fs::path runtime = PrivateRuntimeDirectory(scratch);
    {
        PrivateSoundServer server(scratch);
        if (!server.Started()) {
            state.SkipWithError("no PulseAudio server could be started");
        } else {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            setenv("PULSE_SERVER", server.Address().c_str(), 1);
            unsetenv("SDL_AUDIODRIVER");
            const fs::path previous = fs::current_path();
            fs::current_path(scratch);

            std::optional<Clock::time_point> clicked;
            std::vector<double> latencies;
            RunProgram([](const ReadyObserver&) {},
                       [&](platform::WindowId dialog) {
                           if (clicked) {
                               const auto heard = server.FirstSample();
                               if (!heard) {
                                   if (Clock::now() - *clicked < std::chrono::seconds(5)) return false;
                                   state.SkipWithError("a click's sound never reached the sound server");
                                   return Close(dialog);
                               }
                               const double latency = std::chrono::duration<double>(*heard - *clicked).count();
                               state.SetIterationTime(latency);
                               latencies.push_back(latency);
                               clicked.reset();
                           }
                           // The previous sound has left the sink entirely.
                           if (!server.QuietFor(std::chrono::milliseconds(100))) return false;
                           if (!state.KeepRunning()) return Close(dialog);
                           QPushButton* trumpet = PlayButton("Trumpet");
                           server.Listen();
                           clicked = Clock::now();
                           QTest::mouseClick(trumpet->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                             trumpet->mapTo(trumpet->window(), trumpet->rect().center()));
                           return true;
                       });
            fs::current_path(previous);
            if (!latencies.empty()) {
                state.counters["first_click_ms"] = latencies.front() * 1e3;
                std::sort(latencies.begin(), latencies.end());
                state.counters["median_ms"] = latencies[latencies.size() / 2] * 1e3;
                state.counters["slowest_ms"] = latencies.back() * 1e3;
            }
        }
    }
}
BENCHMARK(ClickToFirstSample)->Iterations(25)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], ChildFlag) == 0) return RunStartupChild();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
