// The run's one connection to a PulseAudio server (or one that speaks its
// protocol, as PipeWire's does): a main loop on a thread of its own and a
// context on it, made on the first call and kept, made anew after the server
// went away or stopped answering.
#pragma once

#include <chrono>

struct pa_context;
struct pa_threaded_mainloop;

namespace platform {

// How long a server may leave the program without an answer before it
// counts as stopped: a person waits that long for a press, no longer.
inline constexpr std::chrono::seconds NoAnswerLimit{3};

// Used from one thread at a time; the main loop runs its callbacks on its own.
class PulseConnection {
public:
    enum class State {
        Ready,         // connected, a stream can be opened
        NoServer,      // nothing listens where the server should be
        NotAnswering,  // a server is there but did not answer within NoAnswerLimit
    };

    PulseConnection() = default;
    // Disconnects and stops the main loop; never waits on the server.
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Connected already, or connects now to the default server, never
    // starting one; takes NoAnswerLimit at most.
    State Connect();
    // Connect, and where connected already, makes sure the server still
    // answers (it does not tell when it was stopped): NoAnswerLimit at most.
    State Check();
    // Forgets the connection, so that the next Connect makes a new one: for
    // a server that stopped answering, whose old connection may never recover.
    void Drop();

    // Valid while Connect's Ready holds; the loop's lock guards the context.
    pa_threaded_mainloop* Loop() const { return loop_; }
    pa_context* Context() const { return context_; }
    // True when the server says it is PipeWire's, which has no rewind.
    bool OnPipeWire() const { return onPipeWire_; }

    struct Answers;

private:
    static void OnStateChanged(pa_context* context, void* self);
    // Under the loop's lock, on a ready context: asks the server for its
    // name, until it answers or answers says the wait has timed out.
    bool AskServerInfo(Answers& answers);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;  // guarded by the loop's lock
    bool onPipeWire_ = false;
};

}  // namespace platform
