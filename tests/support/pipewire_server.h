// A PipeWire server of the caller's own, with its PulseAudio protocol on a
// socket in a folder and one null sink "cap" in 8-bit mono at the graph's
// rate; stopped when destroyed. The command line is
// tests/support/pipewire-server.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

class PipeWireServer {
public:
    // Starts it with HOME, XDG_RUNTIME_DIR and XDG_CONFIG_HOME inside folder,
    // its graph at rate frames per second in quanta of quantum frames (fewer
    // while a stream asks for a shorter latency), its output in
    // folder/server.log, and waits up to 20 s for its sink.
    PipeWireServer(const std::filesystem::path& folder, int rate, int quantum);

    // Why no server can be started here (a missing program), as the end of a
    // sentence; empty when one can.
    static std::string WhyNone();
    // False when it did not come up.
    bool Started() const { return started_; }
    // The value for PULSE_SERVER.
    std::string Address() const { return "unix:" + (folder_ / "run/pulse/native").string(); }
    // HOME, XDG_RUNTIME_DIR and PULSE_SERVER for a client of this server.
    std::vector<std::string> ClientEnvironment() const;

private:
    std::filesystem::path folder_;
    std::vector<std::string> environment_;  // the server's own
    std::optional<ChildProcess> process_;
    bool started_ = false;
};
