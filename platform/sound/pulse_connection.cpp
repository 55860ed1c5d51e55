// The connection is waited for under the loop's lock, with a timer on the
// loop that gives up on a server that accepted the socket but never answers
// (one stopped with SIGSTOP does just that). The server's name is asked once
// connected: where it is PipeWire's, streams ask for a latency of their own.
#include "platform/sound/pulse_connection.h"

#include <pulse/pulseaudio.h>

#include <errno.h>

#include <cstring>

namespace platform {

// What the waits for the server look at, set by the loop's callbacks.
struct PulseConnection::Answers {
    pa_threaded_mainloop* loop;
    bool timedOut = false;
    bool serverInfo = false;
    bool onPipeWire = false;
};

namespace {

void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* answers) {
    auto& waiting = *static_cast<PulseConnection::Answers*>(answers);
    waiting.timedOut = true;
    pa_threaded_mainloop_signal(waiting.loop, 0);
}

void OnServerInfo(pa_context*, const pa_server_info* info, void* answers) {
    auto& waiting = *static_cast<PulseConnection::Answers*>(answers);
    waiting.serverInfo = true;
    waiting.onPipeWire = info && info->server_name && std::strstr(info->server_name, "PipeWire");
    pa_threaded_mainloop_signal(waiting.loop, 0);
}

// Sets answers.timedOut after NoAnswerLimit; for the caller to free.
pa_time_event* TimeOutLater(pa_context* context, PulseConnection::Answers& answers) {
    const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(NoAnswerLimit).count();
    return pa_context_rttime_new(context, pa_rtclock_now() + static_cast<pa_usec_t>(limit), OnTimeout, &answers);
}

}  // namespace

PulseConnection::~PulseConnection() {
    if (!loop_) return;
    Drop();
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

PulseConnection::State PulseConnection::Connect() {
    if (!loop_) {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return State::NoServer;
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return State::NoServer;
        }
    }
    pa_threaded_mainloop_lock(loop_);
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) {
        pa_threaded_mainloop_unlock(loop_);
        return State::Ready;
    }
    pa_threaded_mainloop_unlock(loop_);
    Drop();

    pa_threaded_mainloop_lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), program_invocation_short_name);
    if (!context_) {
        pa_threaded_mainloop_unlock(loop_);
        return State::NoServer;
    }
    pa_context_set_state_callback(context_, OnStateChanged, this);
    Answers answers{loop_};
    pa_time_event* timeout = TimeOutLater(context_, answers);
    // Never starts a server of its own: without one, another output is tried.
    bool connecting = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0;
    pa_context_state_t state = pa_context_get_state(context_);
    while (connecting && PA_CONTEXT_IS_GOOD(state) && state != PA_CONTEXT_READY && !answers.timedOut) {
        pa_threaded_mainloop_wait(loop_);
        state = pa_context_get_state(context_);
    }
    connecting = state == PA_CONTEXT_READY && AskServerInfo(answers);
    if (timeout) pa_threaded_mainloop_get_api(loop_)->time_free(timeout);
    onPipeWire_ = answers.onPipeWire;
    pa_threaded_mainloop_unlock(loop_);
    if (connecting) return State::Ready;
    Drop();
    return answers.timedOut ? State::NotAnswering : State::NoServer;
}

PulseConnection::State PulseConnection::Check() {
    bool connected = false;
    if (loop_) {
        pa_threaded_mainloop_lock(loop_);
        connected = context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
        pa_threaded_mainloop_unlock(loop_);
    }
    // A connection made now has just answered.
    if (!connected) return Connect();
    pa_threaded_mainloop_lock(loop_);
    Answers answers{loop_};
    pa_time_event* timeout = TimeOutLater(context_, answers);
    const bool answered = AskServerInfo(answers);
    if (timeout) pa_threaded_mainloop_get_api(loop_)->time_free(timeout);
    pa_threaded_mainloop_unlock(loop_);
    if (answered) return State::Ready;
    Drop();
    return answers.timedOut ? State::NotAnswering : State::NoServer;
}

bool PulseConnection::AskServerInfo(Answers& answers) {
    pa_operation* asked = pa_context_get_server_info(context_, OnServerInfo, &answers);
    if (!asked) return false;
    while (!answers.serverInfo && !answers.timedOut && pa_context_get_state(context_) == PA_CONTEXT_READY)
        pa_threaded_mainloop_wait(loop_);
    // Its callback must not come after this wait, whose answers it writes.
    if (pa_operation_get_state(asked) == PA_OPERATION_RUNNING) pa_operation_cancel(asked);
    pa_operation_unref(asked);
    return answers.serverInfo;
}

void PulseConnection::Drop() {
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
}

void PulseConnection::OnStateChanged(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseConnection*>(self)->loop_, 0);
}

}  // namespace platform
