// Programs started with posix_spawnp, found in PATH unless named by a path,
// with the standard streams, environment, directory and process group of
// the test's choosing.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ChildSetup {
    // Exactly these NAME=value entries; the caller's own environment when unset.
    std::optional<std::vector<std::string>> environment;
    // The working directory; the caller's when empty.
    std::filesystem::path directory;
    // Files for standard input, output and error, created or truncated for
    // the output ones; inherited when empty.
    std::filesystem::path input, output, errors;
    // Descriptors of the caller handed on: {caller's, child's}.
    std::vector<std::pair<int, int>> descriptors;
    // A terminal whose foreground process group the child leads, as a shell
    // starts a job; when unset the child stays in the caller's group.
    std::optional<int> foregroundOf;
};

// How a process ended.
struct ExitStatus {
    int code = -1;   // its exit code; -1 when it did not exit
    int signal = 0;  // the signal that ended it; 0 when none did
};

// The caller's environment with the NAME=value entries of set in place of
// any of those names, and without the variables named in unset.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set,
                                         const std::vector<std::string>& unset = {});

// For a server of the tests' own kept in folder: its home and a private
// runtime folder (mode 0700) made there, and a setup that starts it with
// exactly environment plus PATH, reading nothing and logging its errors to
// folder/server.log.
ChildSetup PrivateServerSetup(const std::filesystem::path& folder, const std::vector<std::string>& environment);

// A running program; ended with SIGTERM and waited for, unless it has been.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments, const ChildSetup& setup = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when it could not be started.
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Waits for it to end; a code of -1 and no signal when it never ran.
    ExitStatus Wait();
    // Sends the signal, then waits as Wait() does.
    ExitStatus Stop(int signal);

private:
    pid_t pid_ = -1;
};

// Runs the program with the caller's environment, waits for it and returns
// what it wrote to standard output; throws std::runtime_error when it can't
// be started or exits other than with 0.
std::string RunCommand(const std::vector<std::string>& arguments);

// The full path of a program found in PATH; empty when there is none, so a
// test can skip what needs a program this machine lacks.
std::filesystem::path FindProgram(const std::string& name);

// Leaves the process at once with code, as the child of a death test
// (EXPECT_EXIT) reports its result: output flushed, no exit handlers, nothing
// of the test framework run twice.
[[noreturn]] void ExitWith(int code);
