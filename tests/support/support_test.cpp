// The tests' own tools, on real processes and files: how a child ended, what
// it was handed, and a scratch directory that leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;

// An exit code of 130 is what shells use to report a command ended by SIGINT, yet here it is an
// ordinary exit and must come back as a code. In the last script $$ is the shell's own id, so the
// shell really dies by the signal.
TEST(ChildProcess, TellsAnExitCodeFromASignal) {
    struct Case {
        const char* script;
        int code;
        int signal;
    };
    const Case cases[] = {{"exit 0", 0, 0}, {"exit 3", 3, 0}, {"exit 130", 130, 0}, {"kill -TERM $$", -1, SIGTERM}};
    for (const Case& c : cases) {
        ChildProcess shell({"sh", "-c", c.script});
        ASSERT_TRUE(shell.Running()) << c.script;
        const ExitStatus status = shell.Wait();
        EXPECT_EQ(status.code, c.code) << c.script;
        EXPECT_EQ(status.signal, c.signal) << c.script;
    }
}

// A failed start must show in Running, and Wait must return at once although there is no child.
TEST(ChildProcess, AProgramThatIsNotThereDoesNotRun) {
    ChildProcess missing({"timbrola-no-such-program"});
    EXPECT_FALSE(missing.Running());
    EXPECT_EQ(missing.Wait().code, -1);
}

TEST(ChildProcess, GetsItsStreamsDirectoryAndEnvironment) {
    // Kept aside so that the test's own directory stays put and "work" can only come from the
    // setup.
    const ScratchDirectory scratch(ScratchDirectory::Use::Aside);
    fs::create_directory(scratch / "work");
    WriteTextFile(scratch / "in", "typed\n");
    ChildSetup setup;
    setup.environment = {"GREETING=hello"};
    setup.directory = scratch / "work";
    setup.input = scratch / "in";
    setup.output = scratch / "out";
    setup.errors = scratch / "err";
    // Named by its path: the environment has no PATH to search.
    ChildProcess shell({"/bin/sh", "-c", "read line; echo \"$line $GREETING $PWD\"; echo oops >&2; pwd > here"}, setup);
    EXPECT_EQ(shell.Wait().code, 0);
    // One line checks four things: "typed" came from the input file, "hello" from the environment,
    // the path from the directory, and the line itself reached the output file.
    EXPECT_EQ(ReadText(scratch / "out"), "typed hello " + (scratch / "work").string() + "\n");
    EXPECT_EQ(ReadText(scratch / "err"), "oops\n");
    EXPECT_TRUE(fs::exists(scratch / "work" / "here"));
}

TEST(ChildProcess, IsStoppedWhenItGoesOutOfScope) {
    pid_t pid = 0;
    {
        ChildProcess sleeper({"sleep", "1000"});
        ASSERT_TRUE(sleeper.Running());
        pid = sleeper.Pid();
    }
    // Signal 0 delivers nothing and only asks whether the process exists. An ended child that
    // nobody waited for would still count, so failure here shows that the destructor also reaped
    // it.
    EXPECT_NE(kill(pid, 0), 0) << "reaped, so the id is gone";
}

TEST(EnvironmentWith, SetsReplacesAndRemovesVariables) {
    setenv("TIMBROLA_KEPT", "kept", 1);
    setenv("TIMBROLA_REPLACED", "old", 1);
    setenv("TIMBROLA_REMOVED", "gone", 1);
    const std::vector<std::string> environment =
        EnvironmentWith({"TIMBROLA_REPLACED=new", "TIMBROLA_ADDED=added"}, {"TIMBROLA_REMOVED"});
    // Whole entries are counted because the rest of the test's environment is in the list too. A
    // count of 1 also rules out duplicates.
    const auto count = [&](const std::string& entry) {
        return std::count(environment.begin(), environment.end(), entry);
    };
    EXPECT_EQ(count("TIMBROLA_KEPT=kept"), 1);
    EXPECT_EQ(count("TIMBROLA_REPLACED=new"), 1);
    EXPECT_EQ(count("TIMBROLA_REPLACED=old"), 0);
    EXPECT_EQ(count("TIMBROLA_ADDED=added"), 1);
    EXPECT_EQ(count("TIMBROLA_REMOVED=gone"), 0);
    for (const char* name : {"TIMBROLA_KEPT", "TIMBROLA_REPLACED", "TIMBROLA_REMOVED"})
        unsetenv(name);
}

// Both lines come back with their newlines, and a nonzero exit and a failed start throw the same
// type.
TEST(RunCommand, ReturnsTheOutputAndThrowsOnFailure) {
    EXPECT_EQ(RunCommand({"sh", "-c", "echo one; echo two"}), "one\ntwo\n");
    EXPECT_THROW(RunCommand({"sh", "-c", "exit 1"}), std::runtime_error);
    EXPECT_THROW(RunCommand({"timbrola-no-such-program"}), std::runtime_error);
}

TEST(ScratchDirectory, IsCurrentWhileItLivesAndLeavesNothingBehind) {
    const fs::path before = fs::current_path();
    fs::path made;
    {
        const ScratchDirectory scratch;
        // Copied out, because the path is needed after the object is gone.
        made = scratch.Path();
        EXPECT_EQ(fs::current_path(), made);
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::create_directories("inner/deeper");
        WriteTextFile("inner/deeper/file", "x");
        // Without write permission on the directory its entries can't be deleted, so the
        // destructor has to restore it before removing the tree.
        fs::permissions(made, fs::perms::owner_read | fs::perms::owner_exec);  // as a fault test leaves it
    }
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(fs::exists(made));

    {
        const ScratchDirectory aside(ScratchDirectory::Use::Aside);
        made = aside.Path();
        // Being asked to stay aside must leave the current directory as it was, though the scratch
        // directory exists.
        EXPECT_EQ(fs::current_path(), before);
        EXPECT_TRUE(fs::is_directory(made));
    }
    EXPECT_FALSE(fs::exists(made));
}

TEST(WaitUntil, SaysWhetherTheConditionCameTrue) {
    int checks = 0;
    // The condition turns true on its third call, and the count of 3 shows that it is not called
    // again after that.
    EXPECT_TRUE(WaitUntil([&] { return ++checks == 3; }));
    EXPECT_EQ(checks, 3);
    // With no time allowed, a condition that stays false must give false instead of waiting.
    EXPECT_FALSE(WaitUntil([] { return false; }, std::chrono::milliseconds(0)));
}

}  // namespace
