// Played through a real sound server: a PulseAudio daemon of the test's own
// with a null sink in the 8-bit mono 22,050 Hz format, recorded from the
// sink's monitor. Skipped where pulseaudio, parec or pactl is not installed.
#include "platform/winapi.h"
#include "sound_fixture.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t Silence = 0x80;

class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path parec = FindProgram("parec");
        pactl = FindProgram("pactl");
        if (FindProgram("pulseaudio").empty() || parec.empty() || pactl.empty())
            GTEST_SKIP() << "PulseAudio is not installed";
        server.emplace(scratch.Path());
        ASSERT_TRUE(server->Started()) << "the sound server did not come up";
        environment = server->ClientEnvironment();
        recorder.emplace(std::vector<std::string>{parec.string(), "--device=cap.monitor", "--format=u8", "--rate=22050",
                                                  "--channels=1", "--raw"},
                         ClientSetup(Capture()));
        ASSERT_TRUE(recorder->Running());
        ASSERT_TRUE(WaitUntil([&] { return Recording(); })) << "the recorder did not connect";
    }

    // A client of the test's server with its output in a file.
    ChildSetup ClientSetup(const fs::path& output) const {
        ChildSetup setup;
        setup.environment = environment;
        setup.output = output;
        setup.errors = output.string() + ".stderr";
        return setup;
    }

    fs::path Capture() const { return scratch / "capture.raw"; }

    // True once the server lists the recorder's stream.
    bool Recording() {
        ChildProcess list({pactl.string(), "list", "short", "source-outputs"}, ClientSetup(scratch / "outputs.txt"));
        list.Wait();
        return !ReadBytes(scratch / "outputs.txt").empty();
    }

    // The probe's environment: the test's server, through SDL's PulseAudio driver.
    std::map<std::string, std::string> ProbeEnvironment() const {
        std::map<std::string, std::string> probe{{"SDL_AUDIODRIVER", "pulseaudio"},
                                                 {"XDG_DATA_DIRS", (scratch / "share").string()}};
        for (const std::string& entry : environment) {
            const std::size_t equals = entry.find('=');
            probe[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        return probe;
    }

    ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    fs::path pactl;
    std::vector<std::string> environment;
    std::optional<NullSinkServer> server;
    std::optional<ChildProcess> recorder;  // ends before the server
};

TEST_F(SoundServerTest, TheServerReceivesEverySampleOfEachFileInTurn) {
    const Bytes first = soundtest::Pattern(8000, 37, 3);
    const Bytes second = soundtest::Pattern(3000, 53, 9);
    soundtest::WriteU8MonoWave(scratch / "first.wav", 22050, first);
    soundtest::WriteU8MonoWave(scratch / "second.wav", 22050, second);

    const soundtest::ProbeRun run = soundtest::RunProbe(
        {"play:0:" + (scratch / "first.wav").string(), "play:0:" + (scratch / "second.wav").string()},
        ProbeEnvironment(), scratch.Path());
    recorder->Stop(SIGINT);  // parec flushes its output on SIGINT only

    EXPECT_EQ(run.errors, "");
    ASSERT_EQ(run.results, (std::vector<int>{TRUE, TRUE}));
    EXPECT_GE(run.micros[0], 8000 * 1'000'000LL / 22050);
    EXPECT_GE(run.micros[1], 3000 * 1'000'000LL / 22050);

    const Bytes captured = ReadBytes(Capture());
    auto at = captured.begin();
    for (const Bytes* sound : {&first, &second}) {
        at = std::find_if(at, captured.end(), [](std::uint8_t b) { return b != Silence; });
        ASSERT_GE(captured.end() - at, static_cast<std::ptrdiff_t>(sound->size())) << "a sound was cut off";
        EXPECT_TRUE(std::equal(sound->begin(), sound->end(), at));
        at += static_cast<std::ptrdiff_t>(sound->size());
    }
    EXPECT_TRUE(std::all_of(at, captured.end(), [](std::uint8_t b) { return b == Silence; }));
}

}  // namespace
