/*
 * Turns a ChildSetup into posix_spawn file actions and attributes, starts the program from them
 * and collects its exit status. A ChildProcess holds just the process id: positive while the child
 * has yet to be waited for, -1 when it could not be started or has been reaped, so Stop and Wait
 * do nothing from then on. A failed start is therefore a state to ask about, which RunCommand
 * turns into an exception.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/separated_list.h"

extern char** environ;

namespace {

// NULL-terminated pointers into strings that outlive it.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    // Both argv and the environment end at a null pointer, so an empty list still yields one
    // element.
    pointers.push_back(nullptr);
    return pointers;
}

// The spawn's file actions and attributes, released on scope exit.
class SpawnPlan {
public:
    explicit SpawnPlan(const ChildSetup& setup) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        // File actions run in the order they are added. The files are opened before the change of
        // directory, so their relative paths start from the caller's directory, and before the
        // duplicates, so a descriptor handed on as 1 replaces the output file.
        Open(STDIN_FILENO, setup.input, O_RDONLY);
        Open(STDOUT_FILENO, setup.output, O_WRONLY | O_CREAT | O_TRUNC);
        Open(STDERR_FILENO, setup.errors, O_WRONLY | O_CREAT | O_TRUNC);
        for (const auto& [from, to] : setup.descriptors)
            posix_spawn_file_actions_adddup2(&actions_, from, to);
        if (!setup.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions_, setup.directory.c_str());
        // The child starts as from a shell: every signal at its default, none blocked.
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        sigset_t signals;
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes_, &signals);
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes_, &signals);
        if (setup.foregroundOf) {
            // Its own group first (an attribute), then that group in the foreground (a file action).
            posix_spawnattr_setpgroup(&attributes_, 0);
            // Group 0 means a new group whose id is the child's own process id. Attributes are
            // applied before file actions, so the terminal is handed to the new group and not the
            // caller's.
            posix_spawn_file_actions_addtcsetpgrp_np(&actions_, *setup.foregroundOf);
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        // An attribute set above takes effect only if its flag is given here; without foregroundOf
        // the group is left alone.
        posix_spawnattr_setflags(&attributes_, flags);
    }
    ~SpawnPlan() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;

    pid_t Spawn(const std::vector<std::string>& arguments, char* const* environment) const {
        pid_t pid = -1;
        const std::vector<char*> argv = Pointers(arguments);
        // posix_spawnp returns the error number itself, 0 for success; any error becomes -1, which
        // Running() reports as not started.
        return posix_spawnp(&pid, argv[0], &actions_, &attributes_, argv.data(), environment) == 0 ? pid : -1;
    }

private:
    void Open(int descriptor, const std::filesystem::path& file, int flags) {
        if (!file.empty()) posix_spawn_file_actions_addopen(&actions_, descriptor, file.c_str(), flags, 0600);
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

pid_t Spawn(const std::vector<std::string>& arguments, const ChildSetup& setup) {
    if (arguments.empty()) return -1;
    const SpawnPlan plan(setup);
    if (!setup.environment) return plan.Spawn(arguments, environ);
    // The temporary pointer array lives until the end of this full expression, so it outlasts the
    // call that reads it.
    return plan.Spawn(arguments, Pointers(*setup.environment).data());
}

ExitStatus WaitFor(pid_t pid) {
    int status = 0;
    // A signal handled by the caller can interrupt the wait, which is then repeated. Any other
    // error gives the default status. An exit with 3 gives {3, 0}, an end by SIGKILL {-1, 9}.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return {};
    }
    if (WIFEXITED(status)) return {WEXITSTATUS(status), 0};
    if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
    return {};
}

}  // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set, const std::vector<std::string>& unset) {
    // Names to leave out of the inherited variables: those unset and those replaced. With A=0, B=2
    // and C=3 inherited, setting A=1 and unsetting B gives A=1, C=3.
    std::vector<std::string> names = unset;
    for (const std::string& entry : set)
        names.push_back(entry.substr(0, entry.find('=')));
    std::vector<std::string> environment = set;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const std::string_view name = variable.substr(0, variable.find('='));
        if (std::find(names.begin(), names.end(), name) == names.end()) environment.emplace_back(variable);
    }
    return environment;
}

ChildSetup PrivateServerSetup(const std::filesystem::path& folder, const std::vector<std::string>& environment) {
    std::filesystem::create_directories(folder / "home");
    std::filesystem::create_directories(folder / "run");
    // Directories are created subject to the umask, so the mode is set explicitly, also on a
    // folder that existed already.
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    ChildSetup setup;
    setup.environment = environment;
    const char* path = std::getenv("PATH");
    setup.environment->push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
    setup.input = "/dev/null";
    setup.output = "/dev/null";
    setup.errors = folder / "server.log";
    return setup;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const ChildSetup& setup)
    : pid_(Spawn(arguments, setup)) {}

ChildProcess::~ChildProcess() {
    // After an earlier Wait or Stop this sends nothing and returns at once.
    Stop(SIGTERM);
}

ExitStatus ChildProcess::Wait() {
    if (pid_ <= 0) return {};
    const ExitStatus status = WaitFor(pid_);
    // Once reaped, the id may be given to another process, so it is forgotten here.
    pid_ = -1;
    return status;
}

ExitStatus ChildProcess::Stop(int signal) {
    // The test matters beyond saving a call: kill with -1 would signal every process the caller
    // may signal.
    if (pid_ > 0) kill(pid_, signal);
    return Wait();
}

std::string RunCommand(const std::vector<std::string>& arguments) {
    // A file, not a pipe: a server the command starts may keep its standard output open.
    const int output = memfd_create("command-output", MFD_CLOEXEC);
    if (output < 0) throw std::runtime_error("memfd_create failed");
    ChildSetup setup;
    // The duplicate made in the child loses the close-on-exec flag, so the program keeps its
    // standard output while the original descriptor is closed.
    setup.descriptors = {{output, STDOUT_FILENO}};
    ChildProcess command(arguments, setup);
    // Asked before Wait, which resets the id and would make every command look as if it never
    // started.
    const bool started = command.Running();
    const ExitStatus status = command.Wait();
    std::string text;
    char buffer[4096];
    // The child's writes moved the file offset it shares with this descriptor, so each read names
    // its own position: the bytes collected so far.
    for (ssize_t got; (got = pread(output, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(output);
    std::string name;
    for (const std::string& argument : arguments)
        name += (name.empty() ? "" : " ") + argument;
    if (!started) throw std::runtime_error("could not start " + name);
    // A command killed by a signal has code -1, so this one test catches both kinds of failure.
    if (status.code != 0)
        throw std::runtime_error(name + (status.signal ? " was killed by signal " + std::to_string(status.signal)
                                                       : " exited with " + std::to_string(status.code)));
    return text;
}

std::filesystem::path FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    for (const std::string& directory : platform::SplitList(path ? path : "/usr/bin:/bin", ':')) {
        const std::filesystem::path candidate = std::filesystem::path(directory) / name;
        // The first match in PATH order wins.
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

void ExitWith(int code) {
    // _exit does not write out stdio buffers, so they are flushed first.
    std::fflush(nullptr);
    _exit(code);
}
