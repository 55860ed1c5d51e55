// Reading and decoding keys and mouse reports.
#include "platform/terminal/key_input.h"

#include <poll.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

namespace platform::terminal {
namespace {

constexpr int Escape = 27;
// Ctrl with a letter sends the letter's place in the alphabet: L is 12, Q is 17.
constexpr int CtrlL = 12;
constexpr int CtrlQ = 17;
// An SGR mouse report comes in one piece; this bounds the wait for its rest.
constexpr int ReportRestWait = 100;  // ms
// Stops the reading when no closing letter comes, so that other input is not swallowed without
// end.
constexpr std::size_t LongestReportRest = 24;
// The button bits of an SGR report: left button, no motion, no wheel.
constexpr int SgrButtonMask = 0x03 | 0x20 | 0x40;

InputEvent Key(DialogKey key) {
    return InputEvent{InputEvent::Kind::Key, key, 0, 0};
}
InputEvent Of(InputEvent::Kind kind) {
    return InputEvent{kind, DialogKey::Tab, 0, 0};
}

// True when the terminal has hung up: reads end at once and nothing will come.
bool TerminalGone(int inputFd) {
    // A wait of 0 makes this a mere check. poll reports hang-up and errors although only POLLIN is
    // asked for.
    pollfd input{inputFd, POLLIN, 0};
    return poll(&input, 1, 0) == 1 && (input.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// The wait applies to each character anew. It stays set on the window afterwards, which does no
// harm because ReadInput sets its own at every call.
std::string ReadReportRest(WINDOW* screen) {
    wtimeout(screen, ReportRestWait);
    std::string rest;
    while (rest.size() < LongestReportRest) {
        const int code = wgetch(screen);
        if (code == ERR || code > UCHAR_MAX) break;
        rest += static_cast<char>(code);
        // The closing letter is kept in the result: DecodeSgrMouse needs it to tell a press from a
        // release.
        if (code == 'M' || code == 'm') break;
    }
    return rest;
}

}  // namespace

InputEvent DecodeKey(int code) {
    switch (code) {
    case '\t':
        return Key(DialogKey::Tab);
    case KEY_BTAB:
        return Key(DialogKey::ShiftTab);
    case ' ':
        return Key(DialogKey::Space);
    case '\r':
    case '\n':
    case KEY_ENTER:
        return Key(DialogKey::Enter);
    case Escape:
        return Key(DialogKey::Escape);
    case KEY_LEFT:
        return Key(DialogKey::Left);
    case KEY_RIGHT:
        return Key(DialogKey::Right);
    case KEY_UP:
        return Key(DialogKey::Up);
    case KEY_DOWN:
        return Key(DialogKey::Down);
    case KEY_F(9):
        return Of(InputEvent::Kind::Minimize);
    case KEY_F(10):
    case AltF4Key:
    case CtrlQ:
        return Of(InputEvent::Kind::Close);
    case KEY_RESIZE:
        return Of(InputEvent::Kind::Resize);
    case CtrlL:
        return Of(InputEvent::Kind::Redraw);
    default:
        return {};
    }
}

InputEvent DecodeMouse(const MEVENT& report) {
    InputEvent event;
    // One report may carry several bits; a click is looked for first, then a press, then a
    // release.
    if (report.bstate & BUTTON1_CLICKED) {
        event.kind = InputEvent::Kind::MouseClick;
    } else if (report.bstate & BUTTON1_PRESSED) {
        event.kind = InputEvent::Kind::MouseDown;
    } else if (report.bstate & BUTTON1_RELEASED) {
        event.kind = InputEvent::Kind::MouseUp;
    } else {
        return {};
    }
    event.column = report.x;
    event.row = report.y;
    return event;
}

// For example, "0;12;5M" is the left button going down at column 11, row 4, and the same text with
// "m" is its release.
InputEvent DecodeSgrMouse(std::string_view rest) {
    if (rest.empty() || (rest.back() != 'M' && rest.back() != 'm')) return {};
    int fields[3] = {};
    const char* at = rest.data();
    const char* const end = rest.data() + rest.size() - 1;
    for (int i = 0; i < 3; ++i) {
        const auto [next, error] = std::from_chars(at, end, fields[i]);
        if (error != std::errc() || next == at || next != (i < 2 ? std::find(at, end, ';') : end)) return {};
        at = next + 1;
    }
    const auto [button, column, row] = fields;
    // Bits outside the mask, such as 16 for Ctrl, don't matter, so a left press with Ctrl held
    // still counts.
    if ((button & SgrButtonMask) != 0 || column < 1 || row < 1) return {};
    // SGR reports count cells from 1, the layout from 0.
    return InputEvent{rest.back() == 'M' ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp, DialogKey::Tab,
                      column - 1, row - 1};
}

InputEvent ReadInput(WINDOW* screen, int inputFd, std::optional<std::chrono::milliseconds> timeout) {
    // For curses a negative wait means for ever, so only an empty timeout becomes -1; a negative
    // one is raised to 0, and one too long for an int is cut to INT_MAX.
    wtimeout(screen,
             timeout ? static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout->count(), 0, INT_MAX)) : -1);
    const int code = wgetch(screen);
    // ERR means either that the time ran out or that the terminal is gone. Without the check, a
    // caller that waits for ever would get empty events again and again after a hang-up.
    if (code == ERR) return TerminalGone(inputFd) ? Of(InputEvent::Kind::Hangup) : InputEvent{};
    if (code == KEY_MOUSE) {
        MEVENT report;
        return getmouse(&report) == OK ? DecodeMouse(report) : InputEvent{};
    }
    if (code == SgrMouseKey) return DecodeSgrMouse(ReadReportRest(screen));
    if (code == Escape) {
        // Terminals that send Alt as an Esc prefix send Alt+F4 as Esc, then F4.
        wtimeout(screen, 0);
        const int next = wgetch(screen);
        if (next == KEY_F(4)) return Of(InputEvent::Kind::Close);
        // Put back for the next call, so an Esc followed quickly by another key is delivered as
        // two keys, Esc first.
        if (next != ERR) ungetch(next);
    }
    return DecodeKey(code);
}

}  // namespace platform::terminal
