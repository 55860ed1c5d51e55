// Scratch directories and panes for the terminal tests.
#include "terminal_fixture.h"

#include <cstdlib>

TerminalFixture::TerminalFixture() {
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(run);
    // Others may read and enter: some tests run the program as another user.
    using std::filesystem::perms;
    std::filesystem::permissions(
        scratch, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec);
    std::filesystem::permissions(run, perms::all);
}

TerminalFixture::~TerminalFixture() {
    // The pane's processes keep files of run/ open until it is gone.
    pane.reset();
}

std::vector<std::string> TerminalFixture::Environment() const {
    std::vector<std::string> environment = {"TERM=xterm-256color",
                                            "LANG=C.UTF-8",
                                            "PATH=/usr/bin:/bin",
                                            "SDL_AUDIODRIVER=disk",
                                            "SDL_DISKAUDIOFILE=" + (run / "sound.raw").string(),
                                            "SDL_DISKAUDIODELAY=0"};
    // libcanberra finds no card either: event sounds take the program's own path, to
    // the disk file, and no sound server is started for the pane.
    environment.insert(environment.end(), {"CANBERRA_DRIVER=alsa", "CANBERRA_DEVICE=hw:99"});
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    return environment;
}

TmuxPane& TerminalFixture::Start(const std::vector<std::string>& command, int columns, int rows,
                                 const std::filesystem::path& workDir, const std::vector<std::string>& extra) {
    // env takes the last of two entries of one name.
    std::vector<std::string> environment = Environment();
    environment.insert(environment.end(), extra.begin(), extra.end());
    pane = std::make_unique<TmuxPane>(run.string(), (workDir.empty() ? work : workDir).string(), columns, rows, command,
                                      environment);
    return *pane;
}

std::pair<int, int> TerminalFixture::CellOf(const std::string& text) const {
    const StyledScreen screen = pane->Styled();
    for (std::size_t row = 0; row < screen.rows.size(); ++row) {
        const std::size_t at = screen.Text(row).find(text);
        if (at == std::string::npos) continue;
        // Cells, not bytes: the frame's lines take more than one byte each.
        std::size_t column = 0;
        for (std::size_t bytes = 0; bytes < at; ++column)
            bytes += screen.rows[row][column].text.size();
        return {static_cast<int>(column), static_cast<int>(row)};
    }
    return {-1, -1};
}

std::vector<unsigned char> TerminalFixture::CapturedSound() const {
    return ReadBytes(run / "sound.raw");
}

void TerminalFixture::ExpectTerminalRestored() const {
    EXPECT_EQ(pane->Format("#{alternate_on}"), "0") << "the alternate screen is left";
    EXPECT_EQ(pane->Format("#{cursor_flag}"), "1") << "the cursor shows again";
    EXPECT_EQ(pane->Format("#{mouse_any_flag}"), "0") << "mouse reports are off";
    EXPECT_EQ(pane->Format("#{keypad_cursor_flag}"), "0") << "the cursor keys are back in normal mode";
    EXPECT_EQ(pane->Format("#{mouse_sgr_flag}"), "0") << "mouse reports are back in their first form";
    EXPECT_EQ(pane->LineModes(), "icanon echo ixon") << "lines, echo and flow control as before";
}
