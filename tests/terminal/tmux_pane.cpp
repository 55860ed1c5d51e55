// The tmux pane driven through tmux's command line.
#include "tmux_pane.h"

#include <signal.h>

#include <cstdlib>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

#ifndef PANE_RUNNER
#error "PANE_RUNNER must name the pane_runner executable"
#endif

namespace {

// Strips newlines and spaces from the end only, so "1 \n" becomes "1" and callers can compare with
// plain strings.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

TmuxPane::TmuxPane(const std::string& runDir, const std::string& workDir, int columns, int rows,
                   const std::vector<std::string>& command, const std::vector<std::string>& environment)
    : runDir_(runDir), socket_(runDir + "/tmux.sock") {
    // Order matters: env -i starts from an empty environment, takes the NAME=value entries, and
    // runs the first argument without "=", which is the runner. The runner then gets runDir and
    // the command.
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
    // The runner outlives the hang-up below, so a program that is still running would be left behind.
    if (const pid_t program = std::atoi(ReadText(runDir_ + "/pid").c_str()); program > 0 && !Status())
        kill(program, SIGKILL);
    // An exception leaving a destructor would end the whole test process; after Hangup() the
    // server has already been told to quit.
    try {
        Tmux({"kill-server"});
    } catch (const std::exception&) {
        // Already gone.
    }
}

std::string TmuxPane::Tmux(std::vector<std::string> arguments) const {
    // The socket in runDir gives each pane its own server, and /dev/null as configuration keeps
    // the user's tmux settings out.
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

void TmuxPane::Click(int column, int row) const {
    // SGR reports count cells from 1, so cell (0, 0) is sent as "1;1". The final M is the press
    // and the m the release; -l sends the bytes as they are instead of looking up key names.
    const std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    Tmux({"send-keys", "-t", "t", "-l", "\033[<0;" + at + "M\033[<0;" + at + "m"});
}

void TmuxPane::Hangup() const {
    // From here on only the methods that read the runner's files can answer; those that ask tmux
    // have no server left.
    Tmux({"kill-server"});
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
    // Text without a leading number gives 0, which keeps the wait going.
    WaitUntil([&] { return (pid = std::atoi(ReadText(runDir_ + "/pid").c_str())) > 0; });
    return pid;
}

std::optional<std::string> TmuxPane::Status() const {
    const std::string status = Trimmed(ReadText(runDir_ + "/status"));
    if (status.empty()) return std::nullopt;
    return status;
}

std::string TmuxPane::LineModes() const {
    return Trimmed(ReadText(runDir_ + "/modes"));
}

std::string TmuxPane::TypedAfterEnd() const {
    // Left untrimmed, so a typed space or newline still counts.
    return ReadText(runDir_ + "/typed");
}

std::optional<std::string> TmuxPane::WaitForEnd(std::chrono::milliseconds limit) const {
    // The wait's result is not needed: Status() read afresh is empty on a time-out.
    WaitUntil([&] { return Status().has_value(); }, limit);
    return Status();
}
