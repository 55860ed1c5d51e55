// Runs pulseaudio as a child process and reads the sink's monitor in small
// fragments on a thread of its own.
#include "bench/startup/private_sound_server.h"

#include <fcntl.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <vector>

extern char** environ;

namespace {

constexpr int SampleRate = 22050;
constexpr uint8_t MonitorSilence = 0x80;
constexpr std::size_t Fragment = 32;  // bytes: 1.45 ms

}  // namespace

PrivateSoundServer::PrivateSoundServer(const std::filesystem::path& folder) : socket_(folder / "native")
{
    const std::string home = (folder / "home").string();
    std::filesystem::create_directories(home);
    const std::string homeVariable = "HOME=" + home;
    const std::string sink = "--load=module-null-sink sink_name=cap rate=22050 format=u8 channels=1 norewinds=1";
    const std::string protocol = "--load=module-native-protocol-unix socket=" + socket_.string() + " auth-anonymous=1";
    std::vector<std::string> arguments = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                          "--use-pid-file=no", "--log-target=stderr", sink, protocol};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        if (std::string_view(*variable).substr(0, 5) != "HOME=") variables.emplace_back(*variable);
    variables.push_back(homeVariable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    // The server's own complaints would interleave with the results.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&server_, "pulseaudio", &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        server_ = -1;
        return;
    }

    const pa_sample_spec format{PA_SAMPLE_U8, SampleRate, 1};
    pa_buffer_attr buffering{};
    buffering.maxlength = static_cast<uint32_t>(-1);
    buffering.fragsize = Fragment;
    const std::string address = Address();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!recorder_ && Clock::now() < deadline) {
        int error = 0;
        recorder_ = pa_simple_new(address.c_str(), "startup_bench", PA_STREAM_RECORD, "cap.monitor", "monitor", &format,
                                  nullptr, &buffering, &error);
        if (!recorder_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (recorder_) recording_ = std::thread(&PrivateSoundServer::Record, this);
}

PrivateSoundServer::~PrivateSoundServer()
{
    stopping_ = true;
    if (recording_.joinable()) recording_.join();
    if (recorder_) pa_simple_free(recorder_);
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

void PrivateSoundServer::Listen() { firstSample_ = 0; }

bool PrivateSoundServer::QuietFor(Clock::duration quiet) const
{
    return Clock::now() - Clock::time_point(Clock::duration(lastSound_.load())) >= quiet;
}

std::optional<PrivateSoundServer::Clock::time_point> PrivateSoundServer::FirstSample() const
{
    const Clock::rep ticks = firstSample_;
    if (ticks == 0) return std::nullopt;
    return Clock::time_point(Clock::duration(ticks));
}

void PrivateSoundServer::Record()
{
    std::array<uint8_t, Fragment> bytes{};
    while (!stopping_) {
        int error = 0;
        if (pa_simple_read(recorder_, bytes.data(), bytes.size(), &error) < 0) return;
        const Clock::time_point arrived = Clock::now();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == MonitorSilence) continue;
            lastSound_ = arrived.time_since_epoch().count();
            if (firstSample_ != 0) break;
            // The fragment's last byte was rendered about now; byte i that much earlier.
            const auto later = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(static_cast<double>(bytes.size() - i) / SampleRate));
            firstSample_ = (arrived - later).time_since_epoch().count();
            break;
        }
    }
}
