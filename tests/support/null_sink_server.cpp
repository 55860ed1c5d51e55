/*
 * Starts the server script through bash in a private folder and takes the appearance of its socket
 * as the sign that it is up. Clients get the server's environment plus the socket's address.
 */
#include "tests/support/null_sink_server.h"

#include <signal.h>

#include "tests/support/wait_until.h"

#ifndef NULL_SINK_SERVER
#error "NULL_SINK_SERVER must name the null-sink-server script"
#endif

NullSinkServer::NullSinkServer(const std::filesystem::path& folder, Transport transport, Sink sink)
    : socket_(folder / "native") {
    // Returning here leaves process_ empty and Started() false; Pause and Resume then do nothing.
    if (FindProgram("pulseaudio").empty()) return;
    environment_ = {"HOME=" + (folder / "home").string(), "XDG_RUNTIME_DIR=" + (folder / "run").string()};
    const ChildSetup setup = PrivateServerSetup(folder, environment_);
    std::vector<std::string> command = {"bash", NULL_SINK_SERVER, folder.string()};
    if (transport == Transport::SharedMemory) command.push_back("--shared-memory");
    if (sink == Sink::AsADesktop) command.push_back("--as-a-desktop");
    process_.emplace(command, setup);
    if (!process_->Running()) return;
    started_ = WaitUntil([&] { return std::filesystem::exists(socket_); }, std::chrono::seconds(10));
}

std::vector<std::string> NullSinkServer::ClientEnvironment() const {
    std::vector<std::string> client = environment_;
    client.push_back("PULSE_SERVER=" + Address());
    return client;
}

NullSinkServer::~NullSinkServer() {
    // process_ is destroyed after this body and sends SIGTERM, which a stopped process would not
    // act on until continued, leaving the wait to hang.
    Resume();
}

void NullSinkServer::Pause() {
    if (process_ && process_->Running()) kill(process_->Pid(), SIGSTOP);
}

void NullSinkServer::Resume() {
    if (process_ && process_->Running()) kill(process_->Pid(), SIGCONT);
}
