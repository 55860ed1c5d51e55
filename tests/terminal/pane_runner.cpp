// Runs a program in a tmux pane as a shell would, and keeps the pane open
// after it ends so its terminal modes can still be read.
//   pane_runner DIR PROGRAM [ARGUMENT...]
// The program gets its own process group in the foreground of the terminal,
// so Ctrl+C reaches it alone, and the signal handling a shell gives it. DIR/pid
// holds its process id once it runs. Once it has ended, DIR/modes holds the
// line settings it left ("icanon echo ixon", each with a "-" when off) and
// DIR/status holds "exit N" or "signal N"; then DIR/typed collects what is
// typed from then on, as the shell would read it, keys the program left
// unread included. The runner outlives a hang-up of the terminal so it can
// tell how the program ended; it ends once the terminal is gone.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    const std::string partial = path + ".partial";
    std::ofstream(partial) << text << '\n';
    std::rename(partial.c_str(), path.c_str());
}

std::string Flag(const char* name, bool on) {
    return (on ? "" : "-") + std::string(name);
}

std::string LineModes() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return "unknown";
    return Flag("icanon", modes.c_lflag & ICANON) + " " + Flag("echo", modes.c_lflag & ECHO) + " " +
           Flag("ixon", modes.c_iflag & IXON);
}

// Reads keys one at a time, as soon as typed, into the file until the terminal goes.
void CollectTyped(const std::string& path) {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    std::ofstream typed(path, std::ios::binary);
    char buffer[256];
    for (ssize_t got; (got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;)
        typed.write(buffer, got).flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pane_runner DIR PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    signal(SIGTTOU, SIG_IGN);  // taking the terminal back
    signal(SIGHUP, SIG_IGN);   // the program starts with every signal at its default all the same
    ChildSetup setup;
    setup.foregroundOf = STDIN_FILENO;
    ChildProcess program(std::vector<std::string>(argv + 2, argv + argc), setup);
    if (program.Running()) {
        WriteFile(dir + "/pid", std::to_string(program.Pid()));
        const ExitStatus status = program.Wait();
        tcsetpgrp(STDIN_FILENO, getpgrp());
        WriteFile(dir + "/modes", LineModes());
        WriteFile(dir + "/status",
                  status.signal ? "signal " + std::to_string(status.signal) : "exit " + std::to_string(status.code));
    } else {
        WriteFile(dir + "/status", "exit 127");  // as a shell reports a program it can't run
    }
    CollectTyped(dir + "/typed");
}
