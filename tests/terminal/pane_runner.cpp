// Runs a program in a tmux pane as a shell would, and keeps the pane open
// after it ends so its terminal modes can still be read.
//   pane_runner DIR PROGRAM [ARGUMENT...]
// The program gets its own process group in the foreground of the terminal,
// so Ctrl+C reaches it alone. DIR/pid holds its process id once it runs;
// DIR/status holds "exit N" or "signal N" once it has ended.
#include <signal.h>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pane_runner DIR PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    signal(SIGTTOU, SIG_IGN);  // taking the terminal back
    ChildSetup setup;
    setup.foregroundOf = STDIN_FILENO;
    ChildProcess program(std::vector<std::string>(argv + 2, argv + argc), setup);
    if (program.Running()) {
        WriteFile(dir + "/pid", std::to_string(program.Pid()));
        const ExitStatus status = program.Wait();
        tcsetpgrp(STDIN_FILENO, getpgrp());
        WriteFile(dir + "/status",
                  status.signal ? "signal " + std::to_string(status.signal) : "exit " + std::to_string(status.code));
    } else {
        WriteFile(dir + "/status", "exit 127");  // as a shell reports a program it can't run
    }
    while (true)
        pause();
}
