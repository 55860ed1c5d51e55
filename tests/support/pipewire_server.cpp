/*
 * Starts the server script through bash in a private folder, once the programs it needs are found,
 * and waits for a file that marks it ready. Destroying process_ ends the script with SIGTERM and
 * waits for it.
 */
#include "tests/support/pipewire_server.h"

#include "tests/support/wait_until.h"

#ifndef PIPEWIRE_SERVER
#error "PIPEWIRE_SERVER must name the pipewire-server script"
#endif

PipeWireServer::PipeWireServer(const std::filesystem::path& folder, int rate, int quantum) : folder_(folder) {
    if (!WhyNone().empty()) return;
    // PrivateServerSetup makes only home and run, so the configuration folder is made here.
    std::filesystem::create_directories(folder / "config");
    environment_ = {"HOME=" + (folder / "home").string(), "XDG_RUNTIME_DIR=" + (folder / "run").string(),
                    "XDG_CONFIG_HOME=" + (folder / "config").string()};
    const ChildSetup setup = PrivateServerSetup(folder, environment_);
    process_.emplace(std::vector<std::string>{"bash", PIPEWIRE_SERVER, folder.string(), std::to_string(rate),
                                              std::to_string(quantum)},
                     setup);
    if (!process_->Running()) return;
    // The folder must not already hold a file "ready", or the wait would end before this server is
    // up.
    started_ = WaitUntil([&] { return std::filesystem::exists(folder / "ready"); }, std::chrono::seconds(20));
}

std::string PipeWireServer::WhyNone() {
    // The first missing program is the one reported.
    for (const char* program : {"pipewire", "wireplumber", "pipewire-pulse", "pactl", "dbus-daemon"}) {
        if (FindProgram(program).empty())
            return std::string(program) + " is not installed (Debian: pipewire, wireplumber, pipewire-pulse)";
    }
    return {};
}

std::vector<std::string> PipeWireServer::ClientEnvironment() const {
    std::vector<std::string> client = environment_;
    client.push_back("PULSE_SERVER=" + Address());
    return client;
}
