// Resident memory in a terminal, read from /proc/PID/status once the dialog
// is up and, for Timbrola, once its sound module has loaded and its output
// is prepared (the process's resident size has stopped changing), against a
// bare ncurses program drawing a box (bare_terminal_dialog). Both run in a
// pane of a private tmux server with no display in their environment, and
// a private PulseAudio server for Timbrola's sound; ROUNDS rounds, the
// medians and their ratio printed, and whether any Qt library was mapped.
//
//   terminal_memory_bench TIMBROLA BARE_TERMINAL_DIALOG [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/startup/private_sound_server.h"
#include "tests/support/scratch_directory.h"
#include "tests/terminal/tmux_pane.h"

namespace {

namespace fs = std::filesystem;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string ReadProc(pid_t pid, const char* file) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// VmRSS in KiB; empty once the process is gone.
std::optional<long> ResidentKiB(pid_t pid) {
    std::istringstream lines(ReadProc(pid, "status"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return std::nullopt;
}

bool Maps(pid_t pid, const std::string& name) {
    return ReadProc(pid, "maps").find(name) != std::string::npos;
}

// The resident size once it has not changed for half a second (at most ten seconds on).
long SettledResidentKiB(pid_t pid) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
    long settled = ResidentKiB(pid).value_or(0);
    Clock::time_point since = Clock::now();
    while (Clock::now() < limit && Clock::now() - since < std::chrono::milliseconds(500)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const long now = ResidentKiB(pid).value_or(0);
        if (now != settled) {
            settled = now;
            since = Clock::now();
        }
    }
    return settled;
}

struct Measured {
    double mebibytes = 0;
    bool qtMapped = false;
};

// Runs program in a fresh pane until text shows (and, when given, until the
// sound module is mapped), measures it, then types quitKey.
std::optional<Measured> Measure(const fs::path& program, const std::string& text, const char* soundModule,
                                const std::string& quitKey, const std::vector<std::string>& environment) {
    const ScratchDirectory scratch(ScratchDirectory::Use::Aside);
    fs::create_directories(scratch / "run");
    fs::create_directories(scratch / "work");
    TmuxPane pane((scratch / "run").string(), (scratch / "work").string(), 60, 12, {program.string()}, environment);
    if (!pane.WaitForText(text)) return std::nullopt;
    const pid_t pid = pane.ProgramPid();
    if (soundModule && !WaitUntil([&] { return Maps(pid, soundModule); })) return std::nullopt;
    Measured measured;
    measured.mebibytes = SettledResidentKiB(pid) / 1024.0;
    measured.qtMapped = Maps(pid, "libQt6");
    pane.Keys({quitKey});
    pane.WaitForEnd();
    return measured;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TIMBROLA BARE_TERMINAL_DIALOG [ROUNDS]\n", argv[0]);
        return 2;
    }
    const fs::path timbrola = fs::absolute(argv[1]), bare = fs::absolute(argv[2]);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    const ScratchDirectory serverFolder(ScratchDirectory::Use::Aside);
    const PrivateSoundServer server(serverFolder.Path());
    if (!server.Started()) {
        std::fprintf(stderr, "no sound server could be started\n");
        return 1;
    }
    const std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                                  "PULSE_SERVER=" + server.Address()};

    std::vector<double> ours, theirs, ratios;
    bool qtMapped = false;
    for (int round = 0; round < rounds; ++round) {
        const std::optional<Measured> program =
            Measure(timbrola, "[>Trumpet <]", "libtimbrola-sound.so", "F10", environment);
        const std::optional<Measured> reference = Measure(bare, "Press a button", nullptr, "q", environment);
        if (!program || !reference) {
            std::fprintf(stderr, "round %d: a program did not come up\n", round + 1);
            return 1;
        }
        ours.push_back(program->mebibytes);
        theirs.push_back(reference->mebibytes);
        ratios.push_back(program->mebibytes / reference->mebibytes);
        qtMapped = qtMapped || program->qtMapped;
    }
    std::printf("resident in a terminal, median of %d rounds:\n", rounds);
    std::printf("  timbrola, sound module loaded  %6.1f MiB  (goal: at most 12 MiB)\n", Median(ours));
    std::printf("  bare ncurses dialog            %6.1f MiB\n", Median(theirs));
    std::printf("  ratio                          %6.2fx\n", Median(ratios));
    std::printf("  Qt libraries mapped            %s\n", qtMapped ? "yes" : "no");
    return 0;
}
