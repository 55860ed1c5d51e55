// A PulseAudio server of our own (the sound tests' null sink, its clients
// using shared memory as on a desktop), and a recorder of that sink's
// monitor that notes when the first sample other than the monitor's silence
// (0x80) arrives.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/null_sink_server.h"

struct pa_simple;

class PrivateSoundServer {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the server in folder; Started() tells whether it answers.
    explicit PrivateSoundServer(const std::filesystem::path& folder);
    // Stops the recorder and the server.
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool Started() const { return recorder_ != nullptr; }
    // The value for PULSE_SERVER.
    std::string Address() const { return server_.Address(); }

    // Forgets what was heard so far: the next sound is the one looked for.
    void Listen();
    // True when nothing but silence has arrived for that long.
    bool QuietFor(Clock::duration quiet) const;
    // When the first sample of the sound listened for reached the sink
    // (the monitor's arrival time less the later bytes of its fragment).
    std::optional<Clock::time_point> FirstSample() const;

private:
    void Record();

    NullSinkServer server_;
    pa_simple* recorder_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<Clock::rep> firstSample_{0};  // 0: none yet
    std::atomic<Clock::rep> lastSound_{0};    // arrival of the last fragment with sound
    std::thread recording_;
};
