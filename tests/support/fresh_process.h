// The statement of a death test (EXPECT_EXIT) that runs a piece of a test in
// a process of its own: for what changes the whole process (limits, identity,
// the environment SDL reads once), or ends it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <functional>

#include "tests/support/child_process.h"

// Runs body, then exits 0 when no expectation failed in it, 1 when one did
// and 2 when body threw: EXPECT_EXIT(ExitWithTestResult(...), ExitedWithCode(0), "").
// The child's failures are printed with its output when the exit is not the one expected.
[[noreturn]] inline void ExitWithTestResult(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        ExitWith(2);
    }
    ExitWith(::testing::Test::HasFailure() ? 1 : 0);
}
