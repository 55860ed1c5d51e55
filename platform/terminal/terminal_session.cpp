// Setting up ncurses on standard input and output, and taking it down.
#include "platform/terminal/terminal_session.h"

#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/terminal/pointer_shape.h"

namespace platform::terminal {
namespace {

// How long an Esc waits for the rest of a key's sequence, in ms: short, as Esc is a key of its own here.
constexpr int EscapeDelay = 25;

// Keys as xterm and most emulators send them, for terminal types whose
// description lacks them (a vt100 has no F9, F10 or Shift+Tab; screen and
// tmux have no keypad Enter). The start of an SGR mouse report is a key of
// its own where the description knows only the older report.
struct KeySequence {
    const char* sequence;
    int code;
};
constexpr KeySequence CommonKeys[] = {{"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)}, {"\033[1;3S", AltF4Key},
                                      {"\033[Z", KEY_BTAB},   {"\033OM", KEY_ENTER},   {SgrMouseStart, SgrMouseKey}};

// Mouse reports in the SGR form, which has no limit on the column or row.
constexpr const char* SgrMouseOn = "\033[?1006h";
constexpr const char* SgrMouseOff = "\033[?1006l";

// The terminfo string of that capability, or empty when the terminal has none.
std::string Capability(const char* name) {
    const char* value = tigetstr(name);
    return value && value != reinterpret_cast<const char*>(-1) ? value : "";
}

void Send(const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
        if (written <= 0) return;
        sent += static_cast<std::size_t>(written);
    }
}

// Ctrl+Q and Ctrl+S reach the program instead of starting and stopping the
// output; ncurses keeps the change as its program mode.
void TurnOffFlowControl() {
    termios modes{};
    if (tcgetattr(STDOUT_FILENO, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    if (tcsetattr(STDOUT_FILENO, TCSANOW, &modes) == 0) def_prog_mode();
}

enum class Fitness { Fit, NoTerminal, Unknown, CannotPlaceTheCursor };

// Whether the process's terminal can show the dialog.
Fitness TerminalFitness() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return Fitness::NoTerminal;
    const char* terminalType = std::getenv("TERM");
    if (!terminalType || !*terminalType) return Fitness::NoTerminal;
    int error = 0;
    // 1 is a hardcopy terminal; 0 and -1 mean no entry (or no database) was found.
    if (setupterm(terminalType, STDOUT_FILENO, &error) != OK)
        return error == 1 ? Fitness::CannotPlaceTheCursor : Fitness::Unknown;
    const bool addressable = !Capability("cup").empty();
    del_curterm(cur_term);
    return addressable ? Fitness::Fit : Fitness::CannotPlaceTheCursor;
}

// What leaves the screen mode when the screen's own close can't run.
std::string LeaveSequence() {
    std::string sequence;
    // Mouse reports off in both of xterm's report formats.
    if (!Capability("kmous").empty()) sequence += std::string(SgrMouseOff) + "\033[?1002l\033[?1000l";
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"})
        sequence += Capability(name);
    return sequence;
}

}  // namespace

std::string TerminalSession::WhyNoScreen() {
    if (TerminalFitness() == Fitness::Unknown)
        return "the terminal type \"" + std::string(std::getenv("TERM")) + "\" in TERM has no terminfo entry here";
    return "there is no terminal that can show the dialog";
}

std::unique_ptr<TerminalSession> TerminalSession::Open() {
    if (TerminalFitness() != Fitness::Fit) return nullptr;
    const char* terminalType = std::getenv("TERM");

    std::setlocale(LC_CTYPE, "");  // box lines and text in the terminal's own encoding
    auto restore = std::make_unique<TerminalRestore>(STDIN_FILENO, STDOUT_FILENO);
    SCREEN* screen = newterm(terminalType, stdout, stdin);
    if (!screen) return nullptr;
    const bool pointerShapes = TakesPointerShape(terminalType);
    restore->SetLeaveSequence(LeaveSequence());
    if (pointerShapes) restore->SetFinalSequence(PointerResetEscape());

    cbreak();  // Ctrl+C still interrupts: the signal restores the terminal
    noecho();
    nonl();
    TurnOffFlowControl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    curs_set(0);
    set_escdelay(EscapeDelay);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED, nullptr);
    mouseinterval(0);  // press and release come at once, no click detection delay
    for (const KeySequence& key : CommonKeys)
        if (key_defined(key.sequence) == 0) define_key(key.sequence, key.code);
    // Where the description knows only the older mouse report, which can't
    // tell columns past 223, ask for the SGR form; a terminal without it
    // goes on sending the older one, which curses decodes.
    const std::string mouseReport = Capability("kmous");
    const bool sgrMouse = !mouseReport.empty() && mouseReport != SgrMouseStart;
    if (sgrMouse) Send(SgrMouseOn);
    return std::unique_ptr<TerminalSession>(new TerminalSession(std::move(restore), screen, pointerShapes, sgrMouse));
}

TerminalSession::TerminalSession(std::unique_ptr<TerminalRestore> restore, SCREEN* screen, bool pointerShapes,
                                 bool sgrMouse)
    : restore_(std::move(restore)), screen_(screen), pointerShapes_(pointerShapes), sgrMouse_(sgrMouse) {}

TerminalSession::~TerminalSession() {
    endwin();
    delscreen(screen_);
    if (sgrMouse_) Send(SgrMouseOff);
    restore_->RestoreAfterScreenClosed();
}

int TerminalSession::Columns() const {
    return getmaxx(stdscr);
}

int TerminalSession::Rows() const {
    return getmaxy(stdscr);
}

InputEvent TerminalSession::ReadInput(std::optional<std::chrono::milliseconds> timeout) const {
    return terminal::ReadInput(stdscr, STDIN_FILENO, timeout);
}

void TerminalSession::Refresh() const {
    wnoutrefresh(stdscr);
    doupdate();
}

void TerminalSession::Invalidate() const {
    clearok(curscr, TRUE);
}

void TerminalSession::RingBell() const {
    beep();
}

void TerminalSession::ShowPointer(CursorShape shape, bool visible) const {
    if (pointerShapes_) Send(PointerShapeEscape(shape, visible));
}

}  // namespace platform::terminal
