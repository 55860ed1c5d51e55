// A program run in a pane of a private tmux server, as a user at a
// terminal would run it: keys and mouse reports typed into the pane, the
// screen read back as text or with attributes, the terminal's modes read
// from tmux. The program runs under pane_runner, with only the environment
// given, so no display is reachable from it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "styled_screen.h"
#include "tests/support/wait_until.h"

class TmuxPane {
public:
    // Starts the pane, columns x rows cells, running command in workDir with
    // environment (NAME=value entries); runDir keeps tmux's socket and the runner's files.
    TmuxPane(const std::string& runDir, const std::string& workDir, int columns, int rows,
             const std::vector<std::string>& command, const std::vector<std::string>& environment);
    // Ends the program if it still runs, then the pane.
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // The screen as text, one line a row.
    std::string Screen() const;
    // The screen with attributes.
    StyledScreen Styled() const;
    // Types keys by tmux's names (Tab, BTab, Space, Enter, Escape, F10, M-F4, C-c).
    void Keys(const std::vector<std::string>& keys) const;
    // A left click at a cell (0-based), as an xterm SGR mouse report.
    void Click(int column, int row) const;
    void Resize(int columns, int rows) const;
    // Closes the terminal under the program, as closing a terminal window does.
    void Hangup() const;
    // A tmux format, such as #{alternate_on}, expanded for the pane.
    std::string Format(const std::string& format) const;
    // Waits until the screen holds text; returns whether it did.
    bool WaitForText(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    // The program's process id, once it runs.
    pid_t ProgramPid() const;
    // "exit N" or "signal N" once the program has ended.
    std::optional<std::string> Status() const;
    // The line settings the program left: "icanon echo ixon", each with a "-" when off.
    std::string LineModes() const;
    // What was typed at the terminal after the program ended, as the shell would read it.
    std::string TypedAfterEnd() const;
    // Waits for the program to end and returns its status; empty on time-out.
    std::optional<std::string> WaitForEnd(std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

private:
    std::string Tmux(std::vector<std::string> arguments) const;

    std::string runDir_;
    std::string socket_;
};
