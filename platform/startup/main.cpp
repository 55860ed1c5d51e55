// The process entry: hands control to the layer's start-up code.
#include <csignal>

#include "platform/startup/startup.h"

int main(int argc, char** argv) {
    // A write past the file-size limit then fails as a write (EFBIG), which
    // the sound-file preparation reports, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return StartProgram(argc, argv);
}
