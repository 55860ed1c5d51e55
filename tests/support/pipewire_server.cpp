#include "tests/support/pipewire_server.h"

#include <cstdlib>

#include "tests/support/wait_until.h"

#ifndef PIPEWIRE_SERVER
#error "PIPEWIRE_SERVER must name the pipewire-server script"
#endif

PipeWireServer::PipeWireServer(const std::filesystem::path& folder, int rate, int quantum) : folder_(folder) {
    if (!WhyNone().empty()) return;
    for (const char* name : {"home", "config"})
        std::filesystem::create_directories(folder / name);
    std::filesystem::create_directories(folder / "run");
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    environment_ = {"HOME=" + (folder / "home").string(), "XDG_RUNTIME_DIR=" + (folder / "run").string(),
                    "XDG_CONFIG_HOME=" + (folder / "config").string()};
    ChildSetup setup;
    setup.environment = environment_;
    const char* path = std::getenv("PATH");
    setup.environment->push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
    setup.input = "/dev/null";
    setup.output = "/dev/null";
    setup.errors = folder / "server.log";
    process_.emplace(std::vector<std::string>{"bash", PIPEWIRE_SERVER, folder.string(), std::to_string(rate),
                                              std::to_string(quantum)},
                     setup);
    if (!process_->Running()) return;
    started_ = WaitUntil([&] { return std::filesystem::exists(folder / "ready"); }, std::chrono::seconds(20));
}

std::string PipeWireServer::WhyNone() {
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
