// The built program's own options: -h/--help and --version answer on
// standard output and exit 0, an option that is not the program's is a usage
// error (status 2) wherever it stands, with nothing on standard output; none
// of them opens a window or writes a file in the current directory, even
// where a display could be opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

struct Finished {
    int status = -1;
    std::string out, err;
};

// Runs the program in the current directory with its output in files of
// the given folder; standard output goes to `out` when it is given.
Finished RunProgram(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                    const char* out = nullptr) {
    ChildSetup setup;
    // Offscreen could always show the dialog: an option that fell through would open it.
    setup.environment = EnvironmentWith({"QT_QPA_PLATFORM=offscreen"});
    setup.input = "/dev/null";
    setup.output = out ? std::filesystem::path(out) : folder / "out";
    setup.errors = folder / "err";
    // An option that fell through to the dialog would wait for a close forever.
    std::vector<std::string> words{"/usr/bin/timeout", "20", TIMBROLA_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ChildProcess program(words, setup);
    const ExitStatus status = program.Wait();
    Finished run;
    run.status = status.signal ? 128 + status.signal : status.code;
    if (!out) run.out = ReadText(setup.output);
    run.err = ReadText(setup.errors);
    return run;
}

TEST(CommandLine, AnswersItsOptionsWithoutOpeningTheDialog) {
    ScratchDirectory streams;
    ScratchDirectory directory;  // the program's current directory, which must stay empty
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string outStarts;    // how standard output begins
        std::string errContains;  // empty: nothing on standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: timbrola", ""},
        {{"-h"}, 0, "Usage: timbrola", ""},
        {{"--version"}, 0, "timbrola " TIMBROLA_VERSION "\n", ""},
        {{"ignored", "--version"}, 0, "timbrola " TIMBROLA_VERSION "\n", ""},
        {{"--version", "--help"}, 0, "timbrola " TIMBROLA_VERSION "\n", ""},
        {{"--version", "--", "--bogus"}, 0, "timbrola " TIMBROLA_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"-x"}, 2, "", "unknown option '-x'"},
        // An unknown option anywhere is an error, and nothing that came before it is answered.
        {{"--bogus", "--help"}, 2, "", "unknown option '--bogus'"},
        {{"--help", "--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"--version", "--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"-h", "ignored", "-x"}, 2, "", "unknown option '-x'"},
        {{"--help=yes"}, 2, "", "unknown option '--help=yes'"},
        {{"-platform", "offscreen"}, 2, "", "unknown option '-platform'"},
    };
    for (const Case& c : cases) {
        const std::string what = ::testing::PrintToString(c.arguments);
        const Finished run = RunProgram(c.arguments, streams.Path());
        EXPECT_EQ(run.status, c.status) << what << ": " << run.err;
        EXPECT_TRUE(run.out.starts_with(c.outStarts)) << what << ": " << run.out;
        if (c.outStarts.empty()) {
            EXPECT_EQ(run.out, "") << what;
        }
        if (c.errContains.empty()) {
            EXPECT_EQ(run.err, "") << what;
        } else {
            EXPECT_NE(run.err.find(c.errContains), std::string::npos) << what << ": " << run.err;
            EXPECT_NE(run.err.find("--help"), std::string::npos) << what << ": says where to look";
        }
        EXPECT_TRUE(std::filesystem::is_empty(directory.Path())) << what << " wrote into the current directory";
    }
}

TEST(CommandLine, HelpIsListedAndAFailedWriteIsAnError) {
    ScratchDirectory streams;
    const Finished help = RunProgram({"--help"}, streams.Path());
    for (const char* option : {"-h, --help", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << " is not listed: " << help.out;
    // Standard output on a full device: the answer is lost, so the status says so.
    const Finished full = RunProgram({"--version"}, streams.Path(), "/dev/full");
    EXPECT_EQ(full.status, 1);
}

}  // namespace
