// Terminal restore state kept where a signal handler can reach it; the
// restore itself uses only async-signal-safe calls.
#include "platform/terminal/terminal_restore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace platform::terminal {
namespace {

constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr std::size_t SignalCount = std::size(HandledSignals);
// Cancels an escape sequence a signal may have cut in half.
constexpr char CancelSequence = '\x18';

struct Saved {
    bool armed = false;
    int fd = -1;
    bool haveSettings = false;
    termios settings{};
    char leave[512] = {};
    std::size_t leaveLength = 0;
    char final[256] = {};
    std::size_t finalLength = 0;
    int heldStderr = -1;      // where standard error goes meanwhile
    int originalStderr = -1;  // the terminal, duplicated
    bool installed[SignalCount] = {};
    struct sigaction previous[SignalCount] = {};
    volatile sig_atomic_t restored = 0;
};
Saved saved;

void WriteAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void ReleaseStderr() {
    if (saved.heldStderr < 0) return;
    dup2(saved.originalStderr, STDERR_FILENO);
    char buffer[4096];
    off_t offset = 0;
    for (ssize_t got; (got = pread(saved.heldStderr, buffer, sizeof buffer, offset)) > 0; offset += got)
        WriteAll(STDERR_FILENO, buffer, static_cast<std::size_t>(got));
    close(saved.heldStderr);
    close(saved.originalStderr);
    saved.heldStderr = saved.originalStderr = -1;
}

void RestoreSaved(bool fromSignal) {
    if (saved.restored) return;
    saved.restored = 1;
    if (fromSignal) {
        WriteAll(saved.fd, &CancelSequence, 1);
        WriteAll(saved.fd, saved.leave, saved.leaveLength);
    }
    if (saved.haveSettings) tcsetattr(saved.fd, TCSANOW, &saved.settings);
    WriteAll(saved.fd, saved.final, saved.finalLength);
    ReleaseStderr();
}

void OnSignal(int signal) {
    const int savedErrno = errno;
    RestoreSaved(true);
    for (std::size_t i = 0; i < SignalCount; ++i)
        if (HandledSignals[i] == signal) sigaction(signal, &saved.previous[i], nullptr);
    // Delivered with the previous handling once this handler returns.
    raise(signal);
    errno = savedErrno;
}

// A library that calls exit() skips the screen's close; the leave sequence still runs.
void OnExit() {
    if (saved.armed) RestoreSaved(true);
}

void HoldStderr() {
    if (!isatty(STDERR_FILENO)) return;
    const int held = memfd_create("held-stderr", MFD_CLOEXEC);
    if (held < 0) return;
    const int original = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (original < 0 || dup2(held, STDERR_FILENO) < 0) {
        close(held);
        if (original >= 0) close(original);
        return;
    }
    saved.heldStderr = held;
    saved.originalStderr = original;
}

void CopyBounded(char* target, std::size_t capacity, std::size_t& length, const std::string& source) {
    length = std::min(source.size(), capacity);
    std::memcpy(target, source.data(), length);
}

}  // namespace

TerminalRestore::TerminalRestore(int terminalFd) {
    if (saved.armed) throw std::logic_error("a terminal restore is armed already");
    [[maybe_unused]] static const bool exitHandlerRegistered = std::atexit(OnExit) == 0;
    saved = {};
    saved.armed = true;
    saved.fd = terminalFd;
    saved.haveSettings = tcgetattr(terminalFd, &saved.settings) == 0;
    HoldStderr();
    for (std::size_t i = 0; i < SignalCount; ++i) {
        struct sigaction current {};
        if (sigaction(HandledSignals[i], nullptr, &current) != 0) continue;
        // A signal the process was started to ignore stays ignored.
        if (current.sa_handler == SIG_IGN) continue;
        struct sigaction handler {};
        handler.sa_handler = OnSignal;
        sigemptyset(&handler.sa_mask);
        for (int blocked : HandledSignals)
            sigaddset(&handler.sa_mask, blocked);
        saved.installed[i] = sigaction(HandledSignals[i], &handler, &saved.previous[i]) == 0;
    }
}

TerminalRestore::~TerminalRestore() {
    RestoreSaved(false);
    for (std::size_t i = 0; i < SignalCount; ++i)
        if (saved.installed[i]) sigaction(HandledSignals[i], &saved.previous[i], nullptr);
    saved.armed = false;
}

void TerminalRestore::SetLeaveSequence(const std::string& sequence) {
    CopyBounded(saved.leave, sizeof saved.leave, saved.leaveLength, sequence);
}

void TerminalRestore::SetFinalSequence(const std::string& sequence) {
    CopyBounded(saved.final, sizeof saved.final, saved.finalLength, sequence);
}

void TerminalRestore::Restore() {
    RestoreSaved(false);
}

}  // namespace platform::terminal
