// Leaves the terminal as it was found, at a normal close, after a failure
// and on a signal. Armed before the screen is set up, it saves the line
// settings and holds back what the process writes to a standard error that
// is the terminal (it would scribble over the screen). On every signal whose
// default action ends the process (SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGPIPE,
// SIGABRT from an uncaught exception or from anywhere else, ...) it leaves
// the screen mode, restores the line settings, throws away keys typed but not
// read, shows what was held back, and lets the signal take its previous
// course: by default the process dies of that same signal. A signal the
// process was started to ignore stays ignored. On the arming thread the
// handler runs on a stack of its own, so an overflowed stack restores too. An exit() that skips the
// screen's close restores too. Only one can be armed at a time.
#pragma once

#include <string>

namespace platform::terminal {

class TerminalRestore {
public:
    // Saves the line settings of the terminal on outputFd (the one the screen
    // sets up) and installs the signal handlers; inputFd is where keys are read.
    TerminalRestore(int inputFd, int outputFd);
    // Restores, then gives the signals back their previous handling.
    ~TerminalRestore();
    TerminalRestore(const TerminalRestore&) = delete;
    TerminalRestore& operator=(const TerminalRestore&) = delete;

    // The bytes that leave the screen mode when the process is stopped by a
    // signal (the screen's own close is not run then). At most 512 bytes.
    void SetLeaveSequence(const std::string& sequence);
    // Bytes sent on every restore, after the screen mode has been left. At most 256 bytes.
    void SetFinalSequence(const std::string& sequence);
    // Restores the line settings, sends the final sequence and shows what was
    // held back; call it once the screen's own close has run. Later calls do nothing.
    void RestoreAfterScreenClosed();
};

}  // namespace platform::terminal
