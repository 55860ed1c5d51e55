// Reading and decoding keys and mouse reports.
#include "platform/terminal/key_input.h"

#include <algorithm>
#include <climits>

namespace platform::terminal {
namespace {

constexpr int Escape = 27;
constexpr int CtrlL = 12;

InputEvent Key(DialogKey key) {
    return InputEvent{InputEvent::Kind::Key, key, 0, 0};
}
InputEvent Of(InputEvent::Kind kind) {
    return InputEvent{kind, DialogKey::Tab, 0, 0};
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
    case KEY_F(9):
        return Of(InputEvent::Kind::Minimize);
    case KEY_F(10):
    case AltF4Key:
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

InputEvent ReadInput(WINDOW* screen, std::optional<std::chrono::milliseconds> timeout) {
    wtimeout(screen,
             timeout ? static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout->count(), 0, INT_MAX)) : -1);
    const int code = wgetch(screen);
    if (code == ERR) return {};
    if (code == KEY_MOUSE) {
        MEVENT report;
        return getmouse(&report) == OK ? DecodeMouse(report) : InputEvent{};
    }
    if (code == Escape) {
        // Terminals that send Alt as an Esc prefix send Alt+F4 as Esc, then F4.
        wtimeout(screen, 0);
        const int next = wgetch(screen);
        if (next == KEY_F(4)) return Of(InputEvent::Kind::Close);
        if (next != ERR) ungetch(next);
    }
    return DecodeKey(code);
}

}  // namespace platform::terminal
