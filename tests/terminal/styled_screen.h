// A terminal screen as tmux's capture-pane -e prints it, read back into
// cells with their text attributes (SGR: bold, dim, reverse, 256 colours).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StyledCell {
    std::string text;  // one character, UTF-8
    bool bold = false, dim = false, reverse = false;
    int foreground = -1, background = -1;  // palette index; -1 for the terminal's default
};

struct StyledScreen {
    std::vector<std::vector<StyledCell>> rows;

    // Reads capture-pane -e output: one line a row, SGR escapes between characters.
    static StyledScreen Parse(std::string_view captured);
    // The row's characters.
    std::string Text(std::size_t row) const;
    // The first cell where text starts, if it is on the screen.
    std::optional<StyledCell> StyleOf(std::string_view text) const;
};
