// The front end under a dialog of the tests' own (panel_program.cpp):
// the busy mark while the loop is blocked, a failure that ends the program,
// a long message box, mouse clicks on buttons and on the frame's hints,
// Esc reaching the dialog, minimising and restoring; and the panel
// overflowing its stack once the terminal is set up.
#include <csignal>

#include "terminal_fixture.h"

#ifndef PANEL_PROGRAM
#error "PANEL_PROGRAM must name the terminal_panel executable"
#endif

namespace {

class Panel : public TerminalFixture {
protected:
    void StartPanel() {
        Start({PANEL_PROGRAM});
        ASSERT_TRUE(pane->WaitForText("[>  Box   <]")) << pane->Screen();
    }

    void ClickOn(const std::string& text) const {
        const auto [column, row] = CellOf(text);
        ASSERT_GE(row, 0) << text << " is not on the screen:\n" << pane->Screen();
        pane->Click(column + 1, row);
    }
};

TEST_F(Panel, TheBusyMarkShowsWhileTheLoopIsBlockedAndKeysWaitTheirTurn) {
    StartPanel();
    pane->Keys({"Tab", "Space"});
    ASSERT_TRUE(pane->WaitForText(" busy ")) << pane->Screen();
    EXPECT_NE(pane->Screen().find("command 21"), std::string::npos);
    pane->Keys({"Tab"});  // typed while the dialog is blocked
    const std::string during = pane->Screen();
    EXPECT_NE(during.find(" busy "), std::string::npos) << "the loop stays blocked until released";
    EXPECT_NE(during.find("[>  Wait  <]"), std::string::npos) << "handled only once the dialog runs again";
    WriteTextFile(work / "release");
    ASSERT_TRUE(WaitUntil([&] { return pane->Screen().find(" busy ") == std::string::npos; })) << pane->Screen();
    EXPECT_TRUE(pane->WaitForText("[>  Fail  <]")) << pane->Screen();
}

TEST_F(Panel, AClickOnAButtonGreyedWhileTheLoopIsBlockedPressesNothingOnceItIsBack) {
    StartPanel();
    pane->Keys({"Tab", "Space"});
    ASSERT_TRUE(pane->WaitForText(" busy ")) << pane->Screen();
    ClickOn("Box");  // greyed out meanwhile; read only once the loop runs again
    WriteTextFile(work / "release");
    ASSERT_TRUE(WaitUntil([&] { return pane->Screen().find(" busy ") == std::string::npos; })) << pane->Screen();
    // Read after the click, so the click has been handled by the time the Tab shows.
    pane->Keys({"Tab"});
    ASSERT_TRUE(pane->WaitForText("[>  Fail  <]")) << "the Tab after the click went to the dialog:\n" << pane->Screen();
    EXPECT_EQ(pane->Screen().find("This box says"), std::string::npos) << pane->Screen();
    EXPECT_NE(pane->Screen().find("command 21"), std::string::npos) << pane->Screen();
    ClickOn("Box");  // now it is there to be pressed
    EXPECT_TRUE(pane->WaitForText("wrapped between words.")) << pane->Screen();
}

TEST_F(Panel, TheArrowKeysMoveTheFocusRoundTheThreeButtons) {
    StartPanel();
    const std::pair<const char*, const char*> moves[] = {{"Right", "[>  Wait  <]"},
                                                         {"Down", "[>  Fail  <]"},
                                                         {"Right", "[>  Box   <]"},
                                                         {"Left", "[>  Fail  <]"},
                                                         {"Up", "[>  Wait  <]"}};
    for (const auto& [key, focused] : moves) {
        pane->Keys({key});
        ASSERT_TRUE(pane->WaitForText(focused)) << key << ":\n" << pane->Screen();
    }
    EXPECT_EQ(pane->Screen().find("command"), std::string::npos) << "moving the focus pressed nothing";
}

TEST_F(Panel, AFailureInsideTheDialogRestoresTheTerminalAndShowsWhatWasSaid) {
    StartPanel();
    pane->Keys({"BTab", "Space"});  // Shift+Tab wraps round to Fail
    EXPECT_EQ(pane->WaitForEnd(), "signal " + std::to_string(SIGABRT));
    ExpectTerminalRestored();
    EXPECT_TRUE(pane->WaitForText("failed on purpose")) << "standard error, held back meanwhile, comes out after:\n"
                                                        << pane->Screen();
}

TEST_F(Panel, TheMouseClicksButtonsAndTheCloseHintAndEscReachesTheDialog) {
    StartPanel();
    const auto [minimizeColumn, minimizeRow] = CellOf("F9 Minimize");
    ClickOn("Box");
    ASSERT_TRUE(pane->WaitForText("wrapped between words.")) << pane->Screen();
    const auto [firstColumn, firstRow] = CellOf("This box says");
    const auto [secondColumn, secondRow] = CellOf("wrapped between words.");
    EXPECT_EQ(secondRow, firstRow + 1) << "a long text wraps onto a second line";
    EXPECT_LE(secondColumn, firstColumn + 26);
    const std::string underTheBox = pane->Screen();
    EXPECT_EQ(underTheBox.find("F9 Minimize"), std::string::npos) << "F9 does nothing under the box:\n" << underTheBox;
    EXPECT_EQ(underTheBox.find("F10/Ctrl+Q Close"), underTheBox.rfind("F10/Ctrl+Q Close")) << "the box's hint alone";
    pane->Click(minimizeColumn + 1, minimizeRow);  // where the dialog's hint was: the dialog takes no input meanwhile
    ClickOn("OK");
    ASSERT_TRUE(WaitUntil([&] { return pane->Screen().find("This box says") == std::string::npos; })) << pane->Screen();
    EXPECT_NE(pane->Screen().find("F9 Minimize"), std::string::npos) << "the hint is back with the dialog's input";
    EXPECT_NE(pane->Screen().find("command 20"), std::string::npos);
    // Tab moves the focus only on a dialog that is not minimised; handled after both clicks.
    pane->Keys({"Tab"});
    ASSERT_TRUE(pane->WaitForText("[>  Wait  <]")) << pane->Screen();
    EXPECT_EQ(pane->Screen().find("F9 Restore"), std::string::npos);

    pane->Keys({"Escape"});
    EXPECT_TRUE(pane->WaitForText("command 2 ")) << "Esc arrives as the Cancel command:\n" << pane->Screen();

    ClickOn("F10/Ctrl+Q Close");
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
    ExpectTerminalRestored();
}

TEST_F(Panel, F9MinimisesToAnIconAndEnterOrAClickRestores) {
    StartPanel();
    pane->Keys({"F9"});
    ASSERT_TRUE(pane->WaitForText("F9 Restore")) << pane->Screen();
    EXPECT_EQ(pane->Screen().find("Box"), std::string::npos) << "no controls while minimised";
    pane->Keys({"Tab", "Enter"});
    ASSERT_TRUE(pane->WaitForText("[>  Box   <]")) << "Tab did nothing, Enter restored:\n" << pane->Screen();
    EXPECT_EQ(pane->Screen().find("command"), std::string::npos) << "Enter on the icon pressed no button";

    pane->Keys({"F9"});
    ASSERT_TRUE(pane->WaitForText("F9 Restore")) << pane->Screen();
    ClickOn("Panel");
    ASSERT_TRUE(pane->WaitForText("[>  Box   <]")) << pane->Screen();
    pane->Keys({"F10"});
    EXPECT_EQ(pane->WaitForEnd(), "exit 0");
}

// The restore runs on a stack of its own: the one that overflowed has no room left.
TEST_F(Panel, AStackOverflowStillGivesTheTerminalBack) {
    std::vector<std::string> environment;
    if (const char* options = std::getenv("ASAN_OPTIONS"))
        environment.push_back(std::string("ASAN_OPTIONS=") + options + ":handle_segv=0");
    Start({PANEL_PROGRAM, "--overflow"}, 60, 12, {}, environment);
    EXPECT_EQ(pane->WaitForEnd(), "signal " + std::to_string(SIGSEGV));
    ExpectTerminalRestored();
}

}  // namespace
