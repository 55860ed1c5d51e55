// The writer watched and killed from outside: strace shows the order of its
// syncs, links and renames, and holds a link or rename so that a SIGKILL
// lands while the finished file is being put in place. Skipped where strace
// is not installed or may not trace.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"
#include "wave_test_support.h"

#ifndef WAVE_WRITE_PROBE
#error "WAVE_WRITE_PROBE must name the wave_write_probe executable"
#endif

namespace {

namespace fs = std::filesystem;

// A child's set-up with this environment, its standard output sent to output.
ChildSetup WritingTo(const fs::path& output, std::vector<std::string> environment = {}) {
    ChildSetup setup;
    setup.environment = std::move(environment);
    setup.output = output;
    return setup;
}

class WaveKill : public ::testing::Test {
protected:
    void SetUp() override {
        strace = FindProgram("strace");
        if (strace.empty()) GTEST_SKIP() << "strace is not installed";
        ChildProcess check({strace.string(), "-o", "/dev/null", "/bin/true"}, WritingTo(logs / "check.txt"));
        if (check.Wait().code != 0) GTEST_SKIP() << "strace may not trace here";
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    // The probe under strace with these options, writing into the scratch directory.
    ChildProcess Traced(const std::vector<std::string>& straceOptions, const std::vector<std::string>& probeArguments) {
        std::vector<std::string> command{strace.string(), "-f"};
        command.insert(command.end(), straceOptions.begin(), straceOptions.end());
        command.push_back(WAVE_WRITE_PROBE);
        command.insert(command.end(), probeArguments.begin(), probeArguments.end());
        // LeakSanitizer, in sanitizer builds, can't trace a process strace traces.
        return ChildProcess(command, WritingTo(ProbeOutput(), {"ASAN_OPTIONS=detect_leaks=0"}));
    }

    // What the probe printed.
    fs::path ProbeOutput() const { return logs / "probe.out"; }

    ScratchDirectory scratch;  // where the probe writes
    ScratchDirectory logs{ScratchDirectory::Use::Aside};
    fs::path strace;
};

// The number of the system call the process is stopped in, or -1.
long CurrentSystemCall(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/syscall");
    long number = -1;
    return status >> number ? number : -1;
}

TEST_F(WaveKill, ContentsAreSyncedBeforeTheNameAndTheNameAfter) {
    for (const char* mode : {"", "--no-unnamed-files"}) {
        SCOPED_TRACE(*mode ? "hidden names" : "unnamed files");
        std::vector<std::string> arguments{"Tone.Wav"};
        if (*mode) arguments.insert(arguments.begin(), mode);
        ChildProcess traced = Traced(
            {"-o", (logs / "trace.txt").string(), "-e", "trace=fsync,fdatasync,linkat,renameat,renameat2,rename"},
            arguments);
        ASSERT_EQ(traced.Wait().code, 0);
        ASSERT_EQ(ReadText(ProbeOutput()), "0 0\n");

        // The calls in order, each with its first argument: "fsync(3) = 0" gives "fsync 3".
        std::vector<std::string> calls;
        std::istringstream trace(ReadText(logs / "trace.txt"));
        for (std::string line; std::getline(trace, line);) {
            const std::size_t open = line.find('(');
            if (open == std::string::npos) continue;
            const std::size_t name =
                line.find_last_of(' ', open) == std::string::npos ? 0 : line.find_last_of(' ', open) + 1;
            const std::size_t end = line.find_first_of(",)", open);
            calls.push_back(line.substr(name, open - name) + " " + line.substr(open + 1, end - open - 1));
        }
        ASSERT_EQ(calls.size(), 3u) << ReadText(logs / "trace.txt");
        EXPECT_TRUE(calls[0].starts_with("fsync ")) << calls[0];
        EXPECT_TRUE(calls[1].starts_with(*mode ? "rename" : "linkat")) << calls[1];
        EXPECT_TRUE(calls[2].starts_with("fsync ")) << calls[2];
        EXPECT_NE(calls[0], calls[2]) << "the second sync is the directory's";
        fs::remove("Tone.Wav");
    }
}

TEST_F(WaveKill, AKillWhileTheFileIsPutInPlaceLeavesNoName) {
    const long placing[] = {SYS_linkat, SYS_renameat, SYS_renameat2};
    for (const char* mode : {"", "--no-unnamed-files"}) {
        SCOPED_TRACE(*mode ? "hidden names" : "unnamed files");
        const fs::path pidFile = logs / "probe.pid";
        std::vector<std::string> arguments{"--pid-file=" + pidFile.string(), "Tone.Wav"};
        if (*mode) arguments.insert(arguments.begin(), mode);
        // Each link or rename is held for a minute: long past the kill.
        ChildProcess traced = Traced(
            {"-o", "/dev/null", "-e", "inject=linkat,renameat,renameat2,rename:delay_enter=60000000"}, arguments);
        std::string pid;
        ASSERT_TRUE(WaitUntil([&] {
            pid = ReadText(pidFile);
            const long number = pid.empty() ? -1 : CurrentSystemCall(pid.substr(0, pid.size() - 1));
            return std::find(std::begin(placing), std::end(placing), number) != std::end(placing);
        })) << "the probe never came to put its file in place";
        const pid_t probe = std::stoi(pid);
        ASSERT_EQ(kill(probe, SIGKILL), 0);
        // With a kill pending, the probe never returns from the held call,
        // but strace would sit out the delay before letting it end; without
        // strace it ends at once, and this process, a subreaper, reaps it.
        traced.Stop(SIGKILL);
        EXPECT_EQ(waitpid(probe, nullptr, 0), probe);
        fs::remove(pidFile);

        const std::vector<std::string> entries = DirectoryEntries();
        if (*mode) {
            // Under a hidden name the whole file waited for its rename.
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_TRUE(entries[0].starts_with(".Timbrola-")) << entries[0];
            EXPECT_EQ(fs::file_size(entries[0]), 44u + 7276u);
        } else {
            EXPECT_TRUE(entries.empty()) << entries.front();
        }
    }
    // The next run in the directory clears what the killed one left.
    ChildProcess next({WAVE_WRITE_PROBE, "--no-unnamed-files", "Other.Wav"}, WritingTo(ProbeOutput()));
    ASSERT_EQ(next.Wait().code, 0);
    EXPECT_EQ(ReadText(ProbeOutput()), "0 0\n");
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Other.Wav"});
}

}  // namespace
