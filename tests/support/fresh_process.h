// Runs a piece of a test in a forked child: a fresh process whose state
// (the renderer's phases, the dialog manager, the sound device) starts as
// at program start. Expectations that fail in the child are printed there
// and make it exit 1.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <functional>

#include "tests/support/child_process.h"

// The child's exit code: 0 when body ran without a failed expectation, 1 when
// one failed, 2 when body threw; -1 when a signal ended it.
inline int RunInFreshProcess(const std::function<void()>& body) {
    return RunInChild([&] {
               try {
                   body();
                   return ::testing::Test::HasFailure() ? 1 : 0;
               } catch (const std::exception& error) {
                   std::fprintf(stderr, "fresh process: %s\n", error.what());
                   return 2;
               }
           })
        .code;
}
