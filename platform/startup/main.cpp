// The process entry: hands control to the layer's start-up code.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/startup/startup.h"

namespace {

// A standard stream the program was started without would be taken by the
// next file it opens (the X socket, an eventfd), and warnings meant for
// standard error would be written into that. Each one closed gets
// /dev/null, the lowest free descriptor, so its own number.
void OpenClosedStandardStreams() {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream)
        if (fcntl(stream, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardStreams();
    // A write past the file-size limit then fails as a write (EFBIG), which
    // the sound-file preparation reports, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return StartProgram(argc, argv);
}
