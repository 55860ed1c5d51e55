// A process that makes the sound calls named on its command line, so each test
// gets a fresh process with its own environment and stderr:
//   play:<flags>:<file>   sndPlaySound(file, flags)
//   beep:<type>           MessageBeep(type)
//   out:<file>            sets SDL_DISKAUDIOFILE for the next device
//   peak                  gives the peak resident memory so far, in KiB, as its result
// Prints one line per call, "<result> <microseconds>", and exits with 0.
#include "platform/winapi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// Read by LeakSanitizer in sanitizer builds: SDL 2.26's PulseAudio device
// watcher never releases the info requests it makes when the server reports
// a changed sink or source. The stacks end in libpulse, which has no frame
// pointers, so the library is named rather than the functions.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpulse.so\n";
}
// Keeps LeakSanitizer from listing the suppressions it used on stderr.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

namespace {

UINT Number(const std::string& text) {
    return static_cast<UINT>(std::stoul(text, nullptr, 0));
}

// The "VmHWM:" line of the process's status, in KiB; -1 when there is none.
int PeakResidentKibibytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stoi(line.substr(6));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string command = argv[i];
        if (command.starts_with("out:")) {
            setenv("SDL_DISKAUDIOFILE", command.substr(4).c_str(), 1);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        BOOL result = FALSE;
        if (command.starts_with("play:")) {
            const std::size_t colon = command.find(':', 5);
            result = sndPlaySound(command.substr(colon + 1).c_str(), Number(command.substr(5, colon - 5)));
        } else if (command.starts_with("beep:")) {
            result = MessageBeep(Number(command.substr(5)));
        } else if (command == "peak") {
            result = PeakResidentKibibytes();
        } else {
            return 2;
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        std::printf("%d %lld\n", result,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
    }
    return 0;
}
