// A program of the tests' own that takes the terminal as the front end does
// and then overflows its stack, as runaway recursion would.
#include <cstdio>
#include <memory>

#include "platform/dialog/dialog_manager.h"
#include "platform/terminal/terminal_front_end.h"

namespace {

volatile bool deepEnough = false;  // never set: the recursion only ends in the fault

int Deeper(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (deepEnough) return frame[0];
    return Deeper(depth + 1) + frame[0];
}

}  // namespace

int main() {
    platform::DialogManager manager;
    const std::unique_ptr<platform::FrontEnd> frontEnd = platform::OpenTerminalFrontEnd(manager);
    if (!frontEnd) {
        std::fprintf(stderr, "overflow: standard input and output are not a terminal\n");
        return 1;
    }
    return Deeper(0);
}
