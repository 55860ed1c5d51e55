// An ncurses screen on the process's terminal (standard input and output):
// the alternate screen, keys one at a time without echo and with the keypad
// decoded, no flow control (Ctrl+Q and Ctrl+S are keys), left-button mouse
// reports in the SGR form where the terminal has it, no text cursor. Closing it, a failure
// or a signal leaves the terminal as it was found (TerminalRestore).
#pragma once

#include <curses.h>

#include <memory>
#include <string>

#include "platform/frontend.h"
#include "platform/terminal/key_input.h"
#include "platform/terminal/terminal_restore.h"

namespace platform::terminal {

class TerminalSession {
public:
    // A screen when standard input and output are a terminal that can place
    // the cursor; nullptr otherwise.
    static std::unique_ptr<TerminalSession> Open();
    // Why Open gives no screen, as the end of a sentence: there is no such
    // terminal, or its type (named) has no terminfo entry.
    static std::string WhyNoScreen();
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // The full-screen window to draw in.
    WINDOW* Screen() const { return stdscr; }
    // Size of the terminal in cells, as of the last input read.
    int Columns() const;
    int Rows() const;
    // Waits up to timeout (for ever when empty) for one input from the terminal.
    InputEvent ReadInput(std::optional<std::chrono::milliseconds> timeout) const;
    // Sends what has been drawn to the terminal now.
    void Refresh() const;
    // Throws away what the terminal shows, so the next Refresh draws every cell.
    void Invalidate() const;
    // Rings the terminal's bell (or flashes the screen where it has no bell), at once.
    void RingBell() const;
    // Shows the pointer shape for that cursor state, where the terminal takes it; at once.
    void ShowPointer(CursorShape shape, bool visible) const;

private:
    TerminalSession(std::unique_ptr<TerminalRestore> restore, SCREEN* screen, bool pointerShapes, bool sgrMouse);

    std::unique_ptr<TerminalRestore> restore_;
    SCREEN* screen_;
    bool pointerShapes_;
    bool sgrMouse_;  // SGR mouse reports asked for by the session itself
};

}  // namespace platform::terminal
