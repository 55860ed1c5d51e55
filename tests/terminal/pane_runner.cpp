// Runs a program in a tmux pane as a shell would, and keeps the pane open
// after it ends so its terminal modes can still be read.
//   pane_runner DIR PROGRAM [ARGUMENT...]
// The program gets its own process group in the foreground of the terminal,
// so Ctrl+C reaches it alone. DIR/pid holds its process id once it runs;
// DIR/status holds "exit N" or "signal N" once it has ended.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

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
    signal(SIGTTOU, SIG_IGN);  // handing the terminal over and taking it back
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    setpgid(child, child);
    tcsetpgrp(STDIN_FILENO, child);
    WriteFile(dir + "/pid", std::to_string(child));

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    WriteFile(dir + "/status", WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                   : "exit " + std::to_string(WEXITSTATUS(status)));
    while (true)
        pause();
}
