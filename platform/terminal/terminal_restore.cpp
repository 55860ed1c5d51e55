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
#include <stdexcept>

namespace platform::terminal {
namespace {

// The signals whose default action ends the process, the real-time ones
// (SIGRTMIN to SIGRTMAX, known only at run time) aside. SIGKILL and SIGSTOP
// can't be caught; SIGCHLD, SIGWINCH, SIGURG and the stop signals don't end it.
constexpr int FatalSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSYS};

// Cancels an escape sequence a signal may have cut in half.
constexpr char CancelSequence = '\x18';

// Whether the screen mode is still on when the terminal is given back.
enum class ScreenMode { StillOn, LeftByTheScreen };

struct Saved {
    bool armed = false;
    int inputFd = -1;
    int outputFd = -1;
    bool haveSettings = false;
    termios settings{};
    char leave[512] = {};
    std::size_t leaveLength = 0;
    char final[256] = {};
    std::size_t finalLength = 0;
    int heldStderr = -1;          // where standard error goes meanwhile
    int originalStderr = -1;      // the terminal, duplicated
    bool ownSignalStack = false;  // installed here; else the thread had one, or none could be had
    stack_t previousSignalStack{};
    bool installed[NSIG] = {};
    struct sigaction previous[NSIG] = {};
    volatile sig_atomic_t restored = 0;
};
Saved saved;
// Where the handler runs on the arming thread: a stack that has overflowed has no room left for it.
alignas(16) char signalStack[64 * 1024];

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

void GiveTerminalBack(ScreenMode mode) {
    if (saved.restored) return;
    saved.restored = 1;
    if (mode == ScreenMode::StillOn) {
        WriteAll(saved.outputFd, &CancelSequence, 1);
        WriteAll(saved.outputFd, saved.leave, saved.leaveLength);
    }
    // Keys typed but never read would otherwise reach the shell.
    tcflush(saved.inputFd, TCIFLUSH);
    if (saved.haveSettings) tcsetattr(saved.outputFd, TCSANOW, &saved.settings);
    WriteAll(saved.outputFd, saved.final, saved.finalLength);
    ReleaseStderr();
}

void OnSignal(int signal) {
    const int savedErrno = errno;
    GiveTerminalBack(ScreenMode::StillOn);
    sigaction(signal, &saved.previous[signal], nullptr);
    // Delivered with the previous handling once this handler returns; a
    // fault raised by an instruction would come again with it anyway.
    raise(signal);
    errno = savedErrno;
}

// A library that calls exit() skips the screen's close.
void OnExit() {
    if (saved.armed) GiveTerminalBack(ScreenMode::StillOn);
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

void UseSignalStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    stack_t own{};
    own.ss_sp = signalStack;
    own.ss_size = sizeof signalStack;
    saved.ownSignalStack = sigaltstack(&own, &saved.previousSignalStack) == 0;
}

void Intercept(int signal) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) return;
    if (current.sa_handler == SIG_IGN) return;
    struct sigaction handler {};
    handler.sa_handler = OnSignal;
    handler.sa_flags = SA_ONSTACK;
    // No second signal interrupts a restore under way.
    sigfillset(&handler.sa_mask);
    saved.installed[signal] = sigaction(signal, &handler, &saved.previous[signal]) == 0;
}

}  // namespace

TerminalRestore::TerminalRestore(int inputFd, int outputFd) {
    if (saved.armed) throw std::logic_error("a terminal restore is armed already");
    [[maybe_unused]] static const bool exitHandlerRegistered = std::atexit(OnExit) == 0;
    saved = {};
    saved.armed = true;
    saved.inputFd = inputFd;
    saved.outputFd = outputFd;
    saved.haveSettings = tcgetattr(outputFd, &saved.settings) == 0;
    HoldStderr();
    UseSignalStack();
    for (int signal : FatalSignals)
        Intercept(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        Intercept(signal);
}

TerminalRestore::~TerminalRestore() {
    GiveTerminalBack(ScreenMode::LeftByTheScreen);
    for (int signal = 1; signal < NSIG; ++signal)
        if (saved.installed[signal]) sigaction(signal, &saved.previous[signal], nullptr);
    if (saved.ownSignalStack) sigaltstack(&saved.previousSignalStack, nullptr);
    saved.armed = false;
}

void TerminalRestore::SetLeaveSequence(const std::string& sequence) {
    CopyBounded(saved.leave, sizeof saved.leave, saved.leaveLength, sequence);
}

void TerminalRestore::SetFinalSequence(const std::string& sequence) {
    CopyBounded(saved.final, sizeof saved.final, saved.finalLength, sequence);
}

void TerminalRestore::RestoreAfterScreenClosed() {
    GiveTerminalBack(ScreenMode::LeftByTheScreen);
}

}  // namespace platform::terminal
