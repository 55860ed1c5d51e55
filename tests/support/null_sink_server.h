// A PulseAudio server of the caller's own on a socket in a folder, with one
// null sink "cap" in the sound files' format (8-bit mono at 22,050 Hz);
// stopped when destroyed. The command line is tests/support/null-sink-server,
// which the shell tests run as well.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

class NullSinkServer {
public:
    // How clients hand the server their samples: the socket, or shared memory
    // as on a desktop (sooner, but this server version now and then aborts
    // when a stream closes while it records).
    enum class Transport { Socket, SharedMemory };
    // The sink in the sound files' format without rewinds, as the tests
    // hear it, or as a desktop's server makes it: its own format, rewinds allowed.
    enum class Sink { SoundFiles, AsADesktop };

    // Starts it with HOME and XDG_RUNTIME_DIR inside folder, its output in
    // folder/server.log, and waits up to 10 s for its socket.
    explicit NullSinkServer(const std::filesystem::path& folder, Transport transport = Transport::Socket,
                            Sink sink = Sink::SoundFiles);

    // A paused server is continued first, so that it can end.
    ~NullSinkServer();
    NullSinkServer(const NullSinkServer&) = delete;
    NullSinkServer& operator=(const NullSinkServer&) = delete;

    // False when pulseaudio is missing or did not come up.
    bool Started() const { return started_; }
    // Stops the server where it stands (SIGSTOP), as a frozen session
    // would: its socket still takes connections, nothing answers them.
    void Pause();
    // Lets a paused server go on (SIGCONT).
    void Resume();
    // The value for PULSE_SERVER.
    std::string Address() const { return "unix:" + socket_.string(); }
    // HOME, XDG_RUNTIME_DIR and PULSE_SERVER for a client of this server.
    std::vector<std::string> ClientEnvironment() const;

private:
    std::filesystem::path socket_;
    std::vector<std::string> environment_;  // the server's own
    std::optional<ChildProcess> process_;
    bool started_ = false;
};
