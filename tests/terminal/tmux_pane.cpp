// The tmux pane driven through tmux's command line.
#include "tmux_pane.h"

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

#ifndef PANE_RUNNER
#error "PANE_RUNNER must name the pane_runner executable"
#endif

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

std::string RunCommand(const std::vector<std::string>& argv) {
    // A file, not a pipe: a tmux server started by the command keeps its standard output open.
    const int output = memfd_create("command-output", MFD_CLOEXEC);
    if (output < 0) throw std::runtime_error("memfd_create failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        close(output);
        throw std::runtime_error("could not start " + argv[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = pread(output, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(output);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " " + argv[1] + " failed");
    return text;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TmuxPane::TmuxPane(const std::string& runDir, const std::string& workDir, int columns, int rows,
                   const std::vector<std::string>& command, const std::vector<std::string>& environment)
    : runDir_(runDir), socket_(runDir + "/tmux.sock") {
    std::vector<std::string> arguments = {
        "new-session",        "-d", "-s",    "t",   "-x", std::to_string(columns), "-y",
        std::to_string(rows), "-c", workDir, "env", "-i"};
    arguments.insert(arguments.end(), environment.begin(), environment.end());
    arguments.push_back(PANE_RUNNER);
    arguments.push_back(runDir);
    arguments.insert(arguments.end(), command.begin(), command.end());
    Tmux(arguments);
}

TmuxPane::~TmuxPane() {
    try {
        Tmux({"kill-server"});
    } catch (const std::exception&) {
        // Already gone.
    }
}

std::string TmuxPane::Tmux(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
    return RunCommand(arguments);
}

std::string TmuxPane::Screen() const {
    return Tmux({"capture-pane", "-p", "-t", "t"});
}

StyledScreen TmuxPane::Styled() const {
    return StyledScreen::Parse(Tmux({"capture-pane", "-p", "-e", "-t", "t"}));
}

void TmuxPane::Keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> arguments = {"send-keys", "-t", "t"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Tmux(arguments);
}

void TmuxPane::Literal(const std::string& bytes) const {
    Tmux({"send-keys", "-t", "t", "-l", bytes});
}

void TmuxPane::Click(int column, int row) const {
    const std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    Literal("\033[<0;" + at + "M\033[<0;" + at + "m");
}

void TmuxPane::Resize(int columns, int rows) const {
    Tmux({"resize-window", "-t", "t", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxPane::Format(const std::string& format) const {
    return Trimmed(Tmux({"display-message", "-p", "-t", "t", format}));
}

bool TmuxPane::WaitForText(const std::string& text, std::chrono::milliseconds limit) const {
    return WaitUntil([&] { return Screen().find(text) != std::string::npos; }, limit);
}

pid_t TmuxPane::ProgramPid() const {
    pid_t pid = 0;
    WaitUntil([&] { return (pid = std::atoi(ReadFile(runDir_ + "/pid").c_str())) > 0; });
    return pid;
}

std::optional<std::string> TmuxPane::Status() const {
    const std::string status = Trimmed(ReadFile(runDir_ + "/status"));
    if (status.empty()) return std::nullopt;
    return status;
}

std::optional<std::string> TmuxPane::WaitForEnd(std::chrono::milliseconds limit) const {
    WaitUntil([&] { return Status().has_value(); }, limit);
    return Status();
}
