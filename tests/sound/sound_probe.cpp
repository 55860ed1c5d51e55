// A process that makes the sound calls named on its command line on a sound
// service of its own, prepared first as the sound module prepares it, so
// each test gets a fresh process with its own environment and stderr:
//   play:<flags>:<file>   PlayFile(file, flags), sndPlaySound's service
//   beep:<type>           Beep(type), MessageBeep's
//   out:<file>            sets SDL_DISKAUDIOFILE for the next device
//   wait:<file>           waits until the file exists
//   peak                  gives the peak resident memory so far, in KiB, as its result
//   resident              gives the resident memory now, in KiB, as its result
// Prints one line per call, "<result> <microseconds> <bells>", the bells
// being those the service rang during the call, and exits with 0 once the
// service is gone.
#include "platform/sound/sound_service.h"
#include "platform/winapi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

// A line of the process's status ("VmHWM:", "VmRSS:"), in KiB; -1 when there is none.
int StatusKibibytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) return std::stoi(line.substr(field.size()));
    }
    return -1;
}

void CountBell(void* bells) {
    ++*static_cast<int*>(bells);
}

}  // namespace

int main(int argc, char** argv) {
    int bells = 0;
    platform::SoundService service(CountBell, &bells);
    service.Prepare();
    for (int i = 1; i < argc; ++i) {
        const std::string command = argv[i];
        if (command.starts_with("out:")) {
            setenv("SDL_DISKAUDIOFILE", command.substr(4).c_str(), 1);
            continue;
        }
        if (command.starts_with("wait:")) {
            while (!std::filesystem::exists(command.substr(5)))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const int bellsBefore = bells;
        const auto start = std::chrono::steady_clock::now();
        int result = FALSE;
        if (command.starts_with("play:")) {
            const std::size_t colon = command.find(':', 5);
            result = service.PlayFile(command.substr(colon + 1).c_str(), Number(command.substr(5, colon - 5)));
        } else if (command.starts_with("beep:")) {
            result = service.Beep(Number(command.substr(5)));
        } else if (command == "peak") {
            result = StatusKibibytes("VmHWM:");
        } else if (command == "resident") {
            result = StatusKibibytes("VmRSS:");
        } else {
            return 2;
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        std::printf("%d %lld %d\n", result,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()),
                    bells - bellsBefore);
        // Read while the probe runs, by tests that act between calls.
        std::fflush(stdout);
    }
    return 0;
}
