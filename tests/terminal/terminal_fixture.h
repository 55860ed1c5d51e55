// A scratch directory and a tmux pane for each test: the program runs in
// work/, the pane's files and the captured sound are kept in run/. The
// pane's environment names a terminal and SDL's disk audio driver and
// nothing of a display.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tmux_pane.h"

class TerminalFixture : public ::testing::Test {
protected:
    TerminalFixture();
    ~TerminalFixture() override;

    // TERM, LANG, PATH, the disk audio driver writing to run/sound.raw, and the sanitizers' options if set.
    std::vector<std::string> Environment() const;
    // Starts command in a pane of columns x rows cells, in workDir (work/ when empty),
    // with the environment's entries replaced or extended by extra ones.
    TmuxPane& Start(const std::vector<std::string>& command, int columns = 60, int rows = 12,
                    const std::filesystem::path& workDir = {}, const std::vector<std::string>& extra = {});
    // The cell where text starts on the pane's screen; (-1, -1) when it is not there.
    std::pair<int, int> CellOf(const std::string& text) const;
    // The bytes the sound device was given so far.
    std::vector<unsigned char> CapturedSound() const;
    // The terminal is as the program found it: main screen, cursor shown, no mouse reports, keypad in normal mode,
    // the line settings as they were.
    void ExpectTerminalRestored() const;

    ScratchDirectory scratchDirectory{ScratchDirectory::Use::Aside};
    std::filesystem::path scratch = scratchDirectory.Path(), work = scratch / "work", run = scratch / "run";
    std::unique_ptr<TmuxPane> pane;
};
