// An SGR reader just large enough for what tmux prints.
#include "styled_screen.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Applies the parameters between "ESC[" and "m" to style in place, from left to right, so "1;31"
// adds bold and foreground 1 to what was already set. Codes not listed here are ignored.
void ApplySgr(StyledCell& style, std::string_view parameters) {
    std::vector<int> codes;
    std::size_t at = 0;
    // Running up to and including the end makes an empty string yield one code 0, so a bare
    // "ESC[m" resets the style.
    while (at <= parameters.size()) {
        const std::size_t end = std::min(parameters.find_first_of(";:", at), parameters.size());
        codes.push_back(end > at ? std::atoi(std::string(parameters.substr(at, end - at)).c_str()) : 0);
        at = end + 1;
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code == 0) {
            style = StyledCell{};
        } else if (code == 1) {
            style.bold = true;
        } else if (code == 2) {
            style.dim = true;
        } else if (code == 22) {
            style.bold = style.dim = false;
        } else if (code == 7) {
            style.reverse = true;
        } else if (code == 27) {
            style.reverse = false;
        } else if (code >= 30 && code <= 37) {
            style.foreground = code - 30;
        } else if (code >= 40 && code <= 47) {
            style.background = code - 40;
        } else if (code >= 90 && code <= 97) {
            style.foreground = code - 90 + 8;
        } else if (code >= 100 && code <= 107) {
            style.background = code - 100 + 8;
        } else if (code == 39) {
            style.foreground = -1;
        } else if (code == 49) {
            style.background = -1;
        } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            (code == 38 ? style.foreground : style.background) = codes[i + 2];
            // Steps over the 5 and the palette index; otherwise the 1 in "38;5;1" would also be
            // read as bold.
            i += 2;
        }
    }
}

}  // namespace

// Walks the bytes once, splitting rows at newlines. A cell holds one character rather than one
// screen column, so positions in a row count characters. A newline at the very end leaves an empty
// last row.
StyledScreen StyledScreen::Parse(std::string_view captured) {
    StyledScreen screen;
    screen.rows.emplace_back();
    // Declared outside the loop because a style lasts across characters and lines until an escape
    // changes it.
    StyledCell style;
    for (std::size_t i = 0; i < captured.size();) {
        const char c = captured[i];
        if (c == '\n') {
            screen.rows.emplace_back();
            ++i;
        } else if (c == '\033' && i + 1 < captured.size() && captured[i + 1] == '[') {
            const std::size_t end = captured.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
            // A sequence cut off before its final letter ends the reading; the rows so far are
            // kept.
            if (end == std::string_view::npos) break;
            if (captured[end] == 'm') ApplySgr(style, captured.substr(i + 2, end - i - 2));
            i = end + 1;
        } else if (c == '\033') {
            i += 2;  // a two-byte escape, such as a character set choice
        } else if (static_cast<unsigned char>(c) < 0x20) {
            ++i;  // shift in and out of the line-drawing set
        } else {
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so C3 A9 gives length 2 and
            // one cell.
            std::size_t length = 1;
            while (i + length < captured.size() && (static_cast<unsigned char>(captured[i + length]) & 0xC0) == 0x80)
                ++length;
            StyledCell cell = style;
            cell.text = std::string(captured.substr(i, length));
            screen.rows.back().push_back(cell);
            i += length;
        }
    }
    return screen;
}

// A row past the end gives an empty string.
std::string StyledScreen::Text(std::size_t row) const {
    std::string text;
    if (row < rows.size())
        for (const StyledCell& cell : rows[row])
            text += cell.text;
    return text;
}

// Searches from the top, left to right, within single rows, so text that continues on the next row
// is not found. The style returned is that of the match's first cell alone.
std::optional<StyledCell> StyledScreen::StyleOf(std::string_view text) const {
    for (const std::vector<StyledCell>& row : rows) {
        for (std::size_t start = 0; start < row.size(); ++start) {
            std::string joined;
            for (std::size_t i = start; i < row.size() && joined.size() < text.size(); ++i)
                joined += row[i].text;
            // Compared as a prefix because the last cell joined may bring more bytes than text has
            // left.
            if (joined.starts_with(text)) return row[start];
        }
    }
    return std::nullopt;
}
