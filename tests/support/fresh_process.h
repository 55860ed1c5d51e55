// Runs a piece of a test in a forked child: a fresh process whose state
// (the renderer's phases, the dialog manager, the sound device) starts as
// at program start. Expectations that fail in the child are printed there
// and make it exit 1.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

// The child's exit status: 0 when body ran without a failed expectation;
// 128 + the signal number when it was killed.
inline int RunInFreshProcess(const std::function<void()>& body)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
