// Runs a piece of a test in a forked child: a fresh process whose state
// (the renderer's phases, the dialog manager, the sound device) starts as
// at program start. Expectations that fail in the child are printed there
// and make it exit 1.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>

// The child's exit status: 0 when body ran without a failed expectation, 1
// when one failed, 2 when body threw; 128 + the signal number when it was killed.
inline int RunInFreshProcess(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Nothing may escape the child: the test framework would go on running tests in it.
        int status = 0;
        try {
            body();
            status = ::testing::Test::HasFailure() ? 1 : 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "fresh process: %s\n", error.what());
            status = 2;
        } catch (...) {
            status = 2;
        }
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
