// Reads the sink's monitor in small fragments on a thread of its own.
#include "bench/startup/private_sound_server.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>

#include "tests/support/wait_until.h"

namespace {

constexpr int SampleRate = 22050;
constexpr uint8_t MonitorSilence = 0x80;
constexpr std::size_t Fragment = 32;  // bytes: 1.45 ms

}  // namespace

PrivateSoundServer::PrivateSoundServer(const std::filesystem::path& folder)
    : server_(folder, NullSinkServer::Transport::SharedMemory) {
    if (!server_.Started()) return;
    const pa_sample_spec format{PA_SAMPLE_U8, SampleRate, 1};
    pa_buffer_attr buffering{};
    // The value -1 leaves the maximum length to the server. The small fragsize asks for delivery
    // every 32 bytes, since a larger fragment would make the arrival times coarser.
    buffering.maxlength = static_cast<uint32_t>(-1);
    buffering.fragsize = Fragment;
    const std::string address = server_.Address();
    WaitUntil(
        [&] {
            int error = 0;
            recorder_ = pa_simple_new(address.c_str(), "startup_bench", PA_STREAM_RECORD, "cap.monitor", "monitor",
                                      &format, nullptr, &buffering, &error);
            return recorder_ != nullptr;
        },
        std::chrono::seconds(10));
    // The thread starts only once recorder_ is set, so Record never reads from a null stream.
    if (recorder_) recording_ = std::thread(&PrivateSoundServer::Record, this);
}

PrivateSoundServer::~PrivateSoundServer() {
    // The order matters: Record uses recorder_ until it returns, so the stream is freed only after
    // the join. The server member outlives this body, so a read still blocked in Record can
    // finish.
    stopping_ = true;
    if (recording_.joinable()) recording_.join();
    if (recorder_) pa_simple_free(recorder_);
}

void PrivateSoundServer::Listen() {
    // Zero re-arms Record for the next sound. Call this once QuietFor holds, or the tail of the
    // previous sound is taken for the new one.
    firstSample_ = 0;
}

bool PrivateSoundServer::QuietFor(Clock::duration quiet) const {
    // Before any sound lastSound_ is 0, the clock's epoch, so the wait is measured from there.
    return Clock::now() - Clock::time_point(Clock::duration(lastSound_.load())) >= quiet;
}

std::optional<PrivateSoundServer::Clock::time_point> PrivateSoundServer::FirstSample() const {
    // One load serves both the test and the result, as Record may store from its own thread in
    // between.
    const Clock::rep ticks = firstSample_;
    if (ticks == 0) return std::nullopt;
    return Clock::time_point(Clock::duration(ticks));
}

void PrivateSoundServer::Record() {
    std::array<uint8_t, Fragment> bytes{};
    while (!stopping_) {
        int error = 0;
        if (pa_simple_read(recorder_, bytes.data(), bytes.size(), &error) < 0) return;
        const Clock::time_point arrived = Clock::now();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == MonitorSilence) continue;
            // Updated for each fragment with sound, even after the first sample is noted, so that
            // QuietFor follows the sound to its end.
            lastSound_ = arrived.time_since_epoch().count();
            if (firstSample_ != 0) break;
            // The fragment's last byte was rendered about now; byte i that much earlier.
            const auto later = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(static_cast<double>(bytes.size() - i) / SampleRate));
            // Sound at byte 0 is dated 32/22050 s (1.45 ms) before arrival, at byte 31 only
            // 1/22050 s (0.05 ms).
            firstSample_ = (arrived - later).time_since_epoch().count();
            break;
        }
    }
}
