// The real program's preparation pass under a file-size limit, in a tmux
// pane: a write past the limit is a failed write like any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/terminal/terminal_fixture.h"

#ifndef TIMBROLA_PROGRAM
#error "TIMBROLA_PROGRAM must name the timbrola executable"
#endif

namespace {

namespace fs = std::filesystem;

class PreparationLimit : public TerminalFixture {};

TEST_F(PreparationLimit, FilesPastTheSizeLimitAreWarnedAboutAndLeaveNothing) {
    // 7 KiB (bash counts in KiB): Oboe.Wav (6,946 bytes) fits; Trumpet.Wav (7,982) and Clarinet.Wav (7,320) do not.
    Start({"/bin/bash", "-c", "ulimit -f 7 && exec \"$0\"", TIMBROLA_PROGRAM});
    for (const char* name : {"Trumpet.Wav", "Clarinet.Wav"}) {
        const std::string warning = std::string("Could not create ") + name + ".";
        ASSERT_TRUE(pane->WaitForText(warning)) << pane->Screen();
        pane->Keys({"Enter"});
        ASSERT_TRUE(WaitUntil([&] { return pane->Screen().find(warning) == std::string::npos; })) << pane->Screen();
    }
    ASSERT_TRUE(WaitUntil([&] { return pane->Screen().find("Preparing") == std::string::npos; })) << pane->Screen();
    const StyledScreen done = pane->Styled();
    for (const char* label : {"Trumpet", "Oboe", "Clarinet"}) {
        ASSERT_TRUE(done.StyleOf(label)) << label;
        EXPECT_EQ(done.StyleOf(label)->dim, std::string(label) != "Oboe") << label;
    }
    pane->Keys({"F10"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    ExpectTerminalRestored();

    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(work))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"Oboe.Wav"});
    EXPECT_EQ(fs::file_size(work / "Oboe.Wav"), 6946u);
}

}  // namespace
