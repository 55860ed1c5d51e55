// Test helpers: files through plain streams and libsndfile, the probe through
// posix_spawn with its output sent to files in the scratch directory.
#include "sound_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace soundtest {
namespace {

void PutLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

SndfileHandle OpenForWriting(const std::filesystem::path& file, int subformat, int sampleRate, int channels) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subformat;
    SndfileHandle handle(sf_open(file.c_str(), SFM_WRITE, &info));
    if (!handle) throw std::runtime_error(std::string("sf_open for writing: ") + sf_strerror(nullptr));
    return handle;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the program argv[0] with stdin from /dev/null and stdout, stderr sent to files.
int Spawn(std::vector<std::string> arguments, std::vector<std::string> environment, const std::filesystem::path& output,
          const std::filesystem::path& errors) {
    std::vector<char*> argv;
    for (std::string& s : arguments)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& s : environment)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

int WaitFor(int pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "timbrola-sound-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteU8MonoWave(const std::filesystem::path& file, int sampleRate, const std::vector<std::uint8_t>& samples) {
    std::ofstream out(file, std::ios::binary);
    const auto size = static_cast<std::uint32_t>(samples.size());
    out.write("RIFF", 4);
    PutLittleEndian(out, 36 + size, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4);  // fmt chunk size
    PutLittleEndian(out, 1, 2);   // PCM
    PutLittleEndian(out, 1, 2);   // channels
    PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);  // bytes per second
    PutLittleEndian(out, 1, 2);                                       // block align
    PutLittleEndian(out, 8, 2);                                       // bits per sample
    out.write("data", 4);
    PutLittleEndian(out, size, 4);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
}

void WriteSndfileWave(const std::filesystem::path& file, int subformat, int sampleRate, int channels,
                      const std::vector<short>& samples) {
    const auto handle = OpenForWriting(file, subformat, sampleRate, channels);
    sf_writef_short(handle.get(), samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
}

void WriteSndfileWave(const std::filesystem::path& file, int subformat, int sampleRate, int channels,
                      const std::vector<int>& samples) {
    const auto handle = OpenForWriting(file, subformat, sampleRate, channels);
    sf_writef_int(handle.get(), samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
}

void WriteSndfileWave(const std::filesystem::path& file, int subformat, int sampleRate, int channels,
                      const std::vector<float>& samples) {
    const auto handle = OpenForWriting(file, subformat, sampleRate, channels);
    sf_writef_float(handle.get(), samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
}

std::vector<std::uint8_t> DecodeToFloatBytes(const std::filesystem::path& file) {
    SF_INFO info{};
    const SndfileHandle handle(sf_open(file.c_str(), SFM_READ, &info));
    if (!handle) return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    samples.resize(static_cast<std::size_t>(sf_readf_float(handle.get(), samples.data(), info.frames) * info.channels));
    return AsBytes(samples);
}

int ChannelCount(const std::filesystem::path& file) {
    SF_INFO info{};
    const SndfileHandle handle(sf_open(file.c_str(), SFM_READ, &info));
    return handle ? info.channels : 0;
}

std::vector<std::uint8_t> Pattern(std::size_t count, unsigned step, unsigned offset) {
    std::vector<std::uint8_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::uint8_t>(i * step + offset);
    samples.front() = 0x01;
    samples.back() = 0xFF;
    return samples;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                           const std::filesystem::path& output)
    : pid_(Spawn(arguments, environment, output, output.string() + ".stderr")) {}

ChildProcess::~ChildProcess() {
    Stop(SIGTERM);
}

int ChildProcess::Wait() {
    if (pid_ <= 0) return -1;
    const int code = WaitFor(pid_);
    pid_ = -1;
    return code;
}

int ChildProcess::Stop(int signal) {
    if (pid_ > 0) kill(pid_, signal);
    return Wait();
}

std::filesystem::path FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path ? path : "/usr/bin:/bin");
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(directory) / name;
        if (!directory.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

NullSinkServer::NullSinkServer(const std::filesystem::path& folder, Transport transport) : socket_(folder / "native") {
    const std::filesystem::path pulseaudio = FindProgram("pulseaudio");
    if (pulseaudio.empty()) return;
    std::filesystem::create_directories(folder / "home");
    std::filesystem::create_directories(folder / "run");
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    environment_ = {"HOME=" + (folder / "home").string(), "XDG_RUNTIME_DIR=" + (folder / "run").string()};
    process_.emplace(
        std::vector<std::string>{pulseaudio.string(), "-n", "--daemonize=no", "--exit-idle-time=-1",
                                 "--use-pid-file=no", "--log-target=stderr",
                                 transport == Transport::SharedMemory ? "--disable-shm=no" : "--disable-shm=yes",
                                 "--load=module-null-sink sink_name=cap rate=22050 format=u8 "
                                 "channels=1 norewinds=1",
                                 "--load=module-native-protocol-unix socket=" + socket_.string() + " auth-anonymous=1"},
        environment_, folder / "server.log");
    if (!process_->Running()) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(socket_) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    started_ = std::filesystem::exists(socket_);
}

std::vector<std::string> NullSinkServer::ClientEnvironment() const {
    std::vector<std::string> client = environment_;
    client.push_back("PULSE_SERVER=" + Address());
    return client;
}

ProbeRun RunProbe(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                  const std::filesystem::path& scratch) {
    std::vector<std::string> argumentStrings{SOUND_PROBE_PATH};
    argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentStrings;
    for (const auto& [name, value] : environment)
        environmentStrings.push_back(name + "=" + value);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) environmentStrings.push_back(std::string(name) + "=" + value);
    }
    const std::filesystem::path outFile = scratch / "probe.stdout";
    const std::filesystem::path errFile = scratch / "probe.stderr";
    ProbeRun run;
    const int pid = Spawn(std::move(argumentStrings), std::move(environmentStrings), outFile, errFile);
    if (pid <= 0) return run;
    run.exitCode = WaitFor(pid);
    std::istringstream lines(ReadText(outFile));
    int result = 0;
    long long micros = 0;
    while (lines >> result >> micros) {
        run.results.push_back(result);
        run.micros.push_back(micros);
    }
    run.errors = ReadText(errFile);
    return run;
}

}  // namespace soundtest
