// Played through a real sound server: a PulseAudio daemon of the test's own
// with a null sink in the 8-bit mono 22,050 Hz format, recorded from the
// sink's monitor. Files reach it on the sound service's own connection, the
// warning and the default sound through libcanberra, from sound themes in a
// data directory of the test's own, chosen as a GNOME-like desktop chooses
// them: with GSettings, here its keyfile backend. And a server whose sink is
// as a desktop's server makes it, and one stopped and continued. Skipped
// where pulseaudio, parec or pactl is not installed.
#include "platform/sound/default_tone.h"
#include "platform/winapi.h"
#include "sound_fixture.h"
#include "tests/support/pipewire_server.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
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

std::string Play(const fs::path& file) {
    return "play:0:" + file.string();
}
std::string Beep(UINT type) {
    return "beep:" + std::to_string(type);
}

// The bytes from at on, a few of them, for a failure to show.
std::string Following(Bytes::const_iterator at, const Bytes& bytes) {
    std::string shown;
    for (int i = 0; i < 16 && at != bytes.end(); ++i, ++at)
        shown += " " + std::to_string(*at);
    return shown;
}

// The sounds, and nothing else, one after another in the capture, each
// between runs of silence. A sound's own leading silence can't be told from
// the gap before it, so it is not compared.
::testing::AssertionResult HeardInTurn(const Bytes& captured, const std::vector<Bytes>& sounds) {
    const auto isSound = [](std::uint8_t b) { return b != Silence; };
    auto at = captured.begin();
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        const auto start = std::find_if(sounds[k].begin(), sounds[k].end(), isSound);
        const auto length = sounds[k].end() - start;
        at = std::find_if(at, captured.end(), isSound);
        if (captured.end() - at < length)
            return ::testing::AssertionFailure() << "sound " << k << " is cut off or missing";
        if (const auto difference = std::mismatch(start, sounds[k].end(), at); difference.first != sounds[k].end()) {
            return ::testing::AssertionFailure()
                   << "sound " << k << " heard from byte " << (at - captured.begin()) << " differs at its byte "
                   << (difference.first - sounds[k].begin()) << ": heard" << Following(difference.second, captured)
                   << ", expected" << Following(difference.first, sounds[k]);
        }
        at += length;
    }
    if (const auto noise = std::find_if(at, captured.end(), isSound); noise != captured.end())
        return ::testing::AssertionFailure()
               << "a sound more at byte " << (noise - captured.begin()) << " of " << captured.size() << ", "
               << std::count_if(noise, captured.end(), isSound) << " bytes of it";
    return ::testing::AssertionSuccess();
}

// The built-in 16-bit tone as the 8-bit sink turns it: each sample's high byte, offset to unsigned.
Bytes ToneAsTheSinkPlaysIt() {
    const Bytes tone = platform::DefaultTone().bytes;
    Bytes heard(tone.size() / 2);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        std::int16_t sample;
        std::memcpy(&sample, tone.data() + 2 * i, sizeof(sample));
        heard[i] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(sample) >> 8) ^ 0x80);
    }
    return heard;
}

class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartServer(NullSinkServer::Sink::SoundFiles);
        if (IsSkipped() || HasFatalFailure()) return;
        StartRecorder({});
    }

    // Records the sink's monitor into Capture(), with these options of parec's besides.
    void StartRecorder(const std::vector<std::string>& options) {
        std::vector<std::string> command{parec.string(), "--device=cap.monitor", "--format=u8",
                                         "--rate=22050", "--channels=1",         "--raw"};
        command.insert(command.end(), options.begin(), options.end());
        recorder.emplace(command, ClientSetup(Capture()));
        ASSERT_TRUE(recorder->Running());
        ASSERT_TRUE(WaitUntil([&] { return Listed("source-outputs"); })) << "the recorder did not connect";
    }

    // Finds the PulseAudio clients; skips the test where they are missing.
    void FindClients() {
        parec = FindProgram("parec");
        pactl = FindProgram("pactl");
        if (parec.empty() || pactl.empty())
            GTEST_SKIP() << "parec and pactl are not installed (Debian: pulseaudio-utils)";
    }

    void StartServer(NullSinkServer::Sink sink) {
        FindClients();
        if (IsSkipped()) return;
        if (FindProgram("pulseaudio").empty()) GTEST_SKIP() << "PulseAudio is not installed";
        server.emplace(scratch.Path(), NullSinkServer::Transport::Socket, sink);
        ASSERT_TRUE(server->Started()) << "the sound server did not come up";
        environment = server->ClientEnvironment();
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

    // Everything recorded; the recorder ends here.
    Bytes Captured() {
        recorder->Stop(SIGINT);  // parec flushes its output on SIGINT only
        return ReadBytes(Capture());
    }

    // Whether the sounds, and nothing else, were heard one after another. When
    // a call returns its sink has played the sound, but on a busy machine the
    // recorder may not have written the end yet: it is given until all of
    // them are there before it ends.
    ::testing::AssertionResult Recorded(const std::vector<Bytes>& sounds) {
        WaitUntil([&] { return bool(HeardInTurn(ReadBytes(Capture()), sounds)); }, std::chrono::seconds(10));
        return HeardInTurn(Captured(), sounds);
    }

    // True once the server lists a stream of that kind ("sink-inputs",
    // "source-outputs"), with that text among its properties.
    bool Listed(const std::string& kind, const std::string& property = "") {
        ChildProcess list({pactl.string(), "list", kind}, ClientSetup(scratch / "listed.txt"));
        list.Wait();
        const std::string listed = ReadText(scratch / "listed.txt");
        return !listed.empty() && listed.find(property) != std::string::npos;
    }

    // The probe's environment: the test's server, through SDL's PulseAudio
    // driver and libcanberra's; the desktop's settings when published.
    std::map<std::string, std::string> ProbeEnvironment() const {
        std::map<std::string, std::string> probe{{"SDL_AUDIODRIVER", "pulseaudio"},
                                                 {"XDG_DATA_DIRS", (scratch / "share").string()},
                                                 {"XDG_CONFIG_HOME", (scratch / "config").string()},
                                                 {"GSETTINGS_BACKEND", "keyfile"}};
        if (settingsPublished) probe["GSETTINGS_SCHEMA_DIR"] = TIMBROLA_GSETTINGS_SCHEMAS;
        for (const std::string& entry : environment) {
            const std::size_t equals = entry.find('=');
            probe[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        return probe;
    }

    // Makes the call, of a sound a minute long, and stops the server once a
    // stream with that property plays: the call gives FALSE, well before the
    // sound would have ended.
    void ExpectAnEndWhenTheServerGoesAway(const std::string& call, const std::string& property) {
        soundtest::ProbeRun run;
        std::thread probe([&] { run = soundtest::RunProbe({call}, ProbeEnvironment(), scratch.Path()); });
        const bool playing = WaitUntil([&] { return Listed("sink-inputs", property); });
        if (recorder) recorder->Stop(SIGINT);
        server.reset();
        probe.join();

        ASSERT_TRUE(playing) << "the sound never reached the server";
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_EQ(run.results, std::vector<int>{FALSE});
        EXPECT_LT(run.micros[0], 30'000'000) << "it waited for the whole sound";
    }

    // Two files played one after the other: every sample of each reaches
    // the sink, in turn, and each press lasts at least as long as its sound.
    void ExpectEachFileHeardInTurnForItsLength() {
        const Bytes first = soundtest::Pattern(8000, 37, 3);
        const Bytes second = soundtest::Pattern(3000, 53, 9);
        soundtest::WriteU8MonoWave(scratch / "first.wav", 22050, first);
        soundtest::WriteU8MonoWave(scratch / "second.wav", 22050, second);

        const soundtest::ProbeRun run = Run({Play(scratch / "first.wav"), Play(scratch / "second.wav")});

        ASSERT_EQ(run.results, (std::vector<int>{TRUE, TRUE}));
        EXPECT_GE(run.micros[0], 8000 * 1'000'000LL / 22050);
        EXPECT_GE(run.micros[1], 3000 * 1'000'000LL / 22050);
        EXPECT_TRUE(Recorded({first, second}));
    }

    // Sounds in other sample formats go to the server as they are: signed bytes,
    // which the server does not take, with their sign bit turned over; 16-bit
    // samples, whose low bytes the sink drops, here all zero; and then the
    // files' own format again.
    void ExpectOtherFormatsHeardUnchanged() {
        const Bytes samples = soundtest::Pattern(4000, 29, 5);
        std::vector<short> wide;
        for (const std::uint8_t sample : samples)
            wide.push_back(static_cast<short>((sample - 128) * 256));
        soundtest::WriteSndfileAiff(scratch / "signed8.aiff", SF_FORMAT_PCM_S8, 22050, 1, wide);
        soundtest::WriteSndfileWave(scratch / "16.wav", SF_FORMAT_PCM_16, 22050, 1, wide);
        soundtest::WriteU8MonoWave(scratch / "8.wav", 22050, samples);

        const soundtest::ProbeRun run =
            Run({Play(scratch / "signed8.aiff"), Play(scratch / "16.wav"), Play(scratch / "8.wav")});

        ASSERT_EQ(run.results, (std::vector<int>{TRUE, TRUE, TRUE}));
        EXPECT_TRUE(Recorded({samples, samples, samples}));
    }

    soundtest::ProbeRun Run(const std::vector<std::string>& commands) {
        soundtest::ProbeRun run = soundtest::RunProbe(commands, ProbeEnvironment(), scratch.Path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.errors, "");
        return run;
    }

    // The desktop's theme and event-sounds switch, with the schema the
    // desktop installs; without this the probe finds no schema.
    void PublishSettings(const std::string& themeName, bool eventSounds) {
        ASSERT_TRUE(fs::exists(fs::path(TIMBROLA_GSETTINGS_SCHEMAS) / "org.gnome.desktop.sound.gschema.xml"))
            << "the desktop's sound schema is not installed (Debian: gsettings-desktop-schemas)";
        fs::create_directories(scratch / "config/glib-2.0/settings");
        std::ofstream(scratch / "config/glib-2.0/settings/keyfile")
            << "[org/gnome/desktop/sound]\ntheme-name='" << themeName
            << "'\nevent-sounds=" << (eventSounds ? "true" : "false") << "\n";
        settingsPublished = true;
    }

    // A theme in the test's data directory, inheriting the themes named
    // (',' between them, as index.theme has them).
    void InstallTheme(const std::string& theme, const std::string& inherits) {
        const fs::path folder = scratch / "share/sounds" / theme;
        fs::create_directories(folder / "stereo");
        std::ofstream(folder / "index.theme") << "[Sound Theme]\nName=" << theme << "\n"
                                              << (inherits.empty() ? "" : "Inherits=" + inherits + "\n")
                                              << "Directories=stereo\n\n[stereo]\nOutputProfile=stereo\n";
    }

    // A sound of 8-bit mono samples at 22,050 Hz in an installed theme; gives its samples.
    Bytes InstallSound(const std::string& theme, const std::string& name, std::size_t count, unsigned seed) {
        Bytes samples = soundtest::Pattern(count, 37 + 2 * seed, seed);
        soundtest::WriteU8MonoWave(scratch / "share/sounds" / theme / "stereo" / (name + ".wav"), 22050, samples);
        return samples;
    }

    ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    fs::path parec;
    fs::path pactl;
    std::vector<std::string> environment;
    bool settingsPublished = false;
    std::optional<NullSinkServer> server;
    std::optional<PipeWireServer> pipewire;
    std::optional<ChildProcess> recorder;  // ends before the server
};

TEST_F(SoundServerTest, TheServerReceivesEverySampleOfEachFileInTurn) {
    ExpectEachFileHeardInTurnForItsLength();
}

TEST_F(SoundServerTest, SoundsInOtherFormatsReachTheServerUnchanged) {
    ExpectOtherFormatsHeardUnchanged();
}

// Which sound a beep finds, through the desktop's settings and the theme chain.
struct ChainCase {
    const char* name;
    UINT type;
    std::optional<std::string> chosenTheme;                   // the desktop's theme-name; nullopt: no schema installed
    std::vector<std::pair<std::string, std::string>> themes;  // name and what it inherits
    std::vector<std::string> sounds;                          // "theme/name", each with samples of its own
    std::string expected;                                     // one of the sounds, or "tone"
};

void PrintTo(const ChainCase& c, std::ostream* out) {
    *out << c.name;
}

class ThemeChainTest : public SoundServerTest, public ::testing::WithParamInterface<ChainCase> {};

// The probe exits right after the call, so this also shows that a beep still
// playing is not cut off at exit.
TEST_P(ThemeChainTest, TheBeepPlaysTheSoundTheThemeChainGives) {
    const ChainCase& c = GetParam();
    if (c.chosenTheme) PublishSettings(*c.chosenTheme, true);
    for (const auto& [theme, inherits] : c.themes)
        InstallTheme(theme, inherits);
    std::map<std::string, Bytes> installed;
    unsigned seed = 1;
    for (const std::string& sound : c.sounds) {
        const std::size_t slash = sound.find('/');
        installed[sound] = InstallSound(sound.substr(0, slash), sound.substr(slash + 1), 2000 + 300 * seed, seed);
        ++seed;
    }

    const soundtest::ProbeRun run = Run({Beep(c.type)});

    EXPECT_EQ(run.results, std::vector<int>{TRUE});
    const Bytes expected = c.expected == "tone" ? ToneAsTheSinkPlaysIt() : installed.at(c.expected);
    EXPECT_TRUE(Recorded({expected}));
}

const std::vector<std::pair<std::string, std::string>> ChildOfParent{
    {"child", "parent"}, {"parent", ""}, {"freedesktop", ""}};

INSTANTIATE_TEST_SUITE_P(
    Chains, ThemeChainTest,
    ::testing::Values(
        ChainCase{"TheChosenThemesWarning",
                  MB_ICONEXCLAMATION,
                  "child",
                  ChildOfParent,
                  {"child/dialog-warning", "parent/dialog-warning", "freedesktop/dialog-warning", "child/bell"},
                  "child/dialog-warning"},
        ChainCase{"AWarningOnlyInTheInheritedTheme",
                  MB_ICONEXCLAMATION,
                  "child",
                  ChildOfParent,
                  {"parent/dialog-warning", "freedesktop/dialog-warning", "child/bell"},
                  "parent/dialog-warning"},
        ChainCase{"TheDefaultThemeAfterTheChain",
                  MB_ICONEXCLAMATION,
                  "child",
                  ChildOfParent,
                  {"freedesktop/dialog-warning", "child/bell"},
                  "freedesktop/dialog-warning"},
        ChainCase{"TheBellWhereNoThemeHasAWarning",
                  MB_ICONEXCLAMATION,
                  "child",
                  ChildOfParent,
                  {"parent/bell", "freedesktop/bell"},
                  "parent/bell"},
        ChainCase{"NoSoundInAnyThemeIsTheBuiltInTone", MB_ICONEXCLAMATION, "child", ChildOfParent, {}, "tone"},
        ChainCase{"AThemeNotInstalledIsTheDefaultTheme",
                  MB_ICONEXCLAMATION,
                  "not-installed",
                  ChildOfParent,
                  {"child/dialog-warning", "freedesktop/dialog-warning"},
                  "freedesktop/dialog-warning"},
        ChainCase{"WithoutTheDesktopsSchemaTheDefaultTheme",
                  MB_ICONEXCLAMATION,
                  std::nullopt,
                  ChildOfParent,
                  {"child/dialog-warning", "freedesktop/dialog-warning"},
                  "freedesktop/dialog-warning"},
        ChainCase{"OkIsTheBell", MB_OK, "child", ChildOfParent, {"child/dialog-warning", "child/bell"}, "child/bell"},
        ChainCase{"AnyOtherTypeIsTheBell",
                  0xFFFFFFFFu,
                  "child",
                  ChildOfParent,
                  {"child/dialog-warning", "parent/bell"},
                  "parent/bell"}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST_F(SoundServerTest, AFileThatCannotBePlayedGivesTheThemesBellToItsEnd) {
    PublishSettings("child", true);
    InstallTheme("child", "");
    const Bytes bell = InstallSound("child", "bell", 22050, 1);

    const soundtest::ProbeRun run = Run({Play(scratch / "missing.wav")});

    ASSERT_EQ(run.results, std::vector<int>{FALSE});
    // The null sink takes in a stream a little ahead of its time, so the
    // server may report the end of this second of sound some ms early.
    EXPECT_GE(run.micros[0], 900'000) << "returned before the bell's end";
    EXPECT_TRUE(Recorded({bell}));
}

TEST_F(SoundServerTest, AWarningEndsBeforeTheNextSoundStarts) {
    InstallTheme("freedesktop", "");
    const Bytes warning = InstallSound("freedesktop", "dialog-warning", 6000, 2);
    const Bytes next = soundtest::Pattern(2000, 53, 9);
    soundtest::WriteU8MonoWave(scratch / "next.wav", 22050, next);

    const soundtest::ProbeRun run = Run({Beep(MB_ICONEXCLAMATION), Play(scratch / "next.wav")});

    EXPECT_EQ(run.results, (std::vector<int>{TRUE, TRUE}));
    EXPECT_TRUE(Recorded({warning, next}));
}

// The user asked for no event sounds: not the theme's, not the tone, not the
// bell. The calls report what they always do, and files still play.
TEST_F(SoundServerTest, WithEventSoundsSwitchedOffOnlyFilesAreHeard) {
    PublishSettings("freedesktop", false);
    InstallTheme("freedesktop", "");
    InstallSound("freedesktop", "dialog-warning", 2000, 1);
    InstallSound("freedesktop", "bell", 2000, 2);
    const Bytes file = soundtest::Pattern(3000, 53, 9);
    soundtest::WriteU8MonoWave(scratch / "file.wav", 22050, file);

    const soundtest::ProbeRun run =
        Run({Beep(MB_ICONEXCLAMATION), Beep(MB_OK), Play(scratch / "missing.wav"), Play(scratch / "file.wav")});

    EXPECT_EQ(run.results, (std::vector<int>{TRUE, TRUE, FALSE, TRUE}));
    EXPECT_TRUE(Recorded({file}));
}

// With the sounds the desktop installs, and the settings as they come: its
// bell, heard through the sink's resampler, so as long as the bell and not
// the built-in tone.
TEST_F(SoundServerTest, TheInstalledThemesBellIsTheDefaultSound) {
    const fs::path installedBell = "/usr/share/sounds/freedesktop/stereo/bell.oga";
    SF_INFO info{};
    SNDFILE* bellFile = sf_open(installedBell.c_str(), SFM_READ, &info);
    if (!bellFile) GTEST_SKIP() << "no freedesktop sound theme installed (Debian: sound-theme-freedesktop)";
    sf_close(bellFile);
    PublishSettings("freedesktop", true);
    std::map<std::string, std::string> probe = ProbeEnvironment();
    probe.erase("XDG_DATA_DIRS");

    const soundtest::ProbeRun run = soundtest::RunProbe({Play(scratch / "missing.wav")}, probe, scratch.Path());

    EXPECT_EQ(run.results, std::vector<int>{FALSE});
    const auto isSound = [](std::uint8_t b) { return b != Silence; };
    // From the first sounding byte to the last; 0 when nothing was heard.
    const auto heardFrames = [&](const Bytes& bytes) {
        const auto first = std::find_if(bytes.begin(), bytes.end(), isSound);
        const auto last = std::find_if(bytes.rbegin(), bytes.rend(), isSound).base();
        return first < last ? static_cast<double>(last - first) : 0.0;
    };
    const double expectedFrames = static_cast<double>(info.frames) * 22050 / info.samplerate;
    // The sink has played the bell when the call returns; a busy recorder is
    // given until as much of it has reached the file.
    WaitUntil([&] { return heardFrames(ReadBytes(Capture())) >= 0.75 * expectedFrames; }, std::chrono::seconds(10));
    const Bytes captured = Captured();
    EXPECT_FALSE(HeardInTurn(captured, {ToneAsTheSinkPlaysIt()})) << "the built-in tone was played";
    ASSERT_GT(heardFrames(captured), 0.0) << "nothing was heard";
    EXPECT_NEAR(heardFrames(captured), expectedFrames, 0.25 * expectedFrames);
}

// The server goes away while the default sound plays: the call returns, well
// before the sound would have ended.
TEST_F(SoundServerTest, TheDefaultSoundEndsWhenTheServerGoesAway) {
    InstallTheme("freedesktop", "");
    constexpr std::size_t Minute = 60 * 22050;
    InstallSound("freedesktop", "bell", Minute, 1);

    ExpectAnEndWhenTheServerGoesAway(Play(scratch / "missing.wav"), "event.id = \"bell\"");
}

// A file the server refuses a stream for, at a rate no output takes, is as
// good as one that cannot be decoded.
TEST_F(SoundServerTest, AFileNoOutputTakesGivesTheDefaultSoundAndFalse) {
    PublishSettings("child", true);
    InstallTheme("child", "");
    const Bytes bell = InstallSound("child", "bell", 3000, 1);
    const Bytes samples = soundtest::Pattern(1000, 37, 3);
    soundtest::WriteU8MonoWave(scratch / "fastest.wav", 2147483647, samples);
    soundtest::WriteSndfileWave(scratch / "400k-stereo.wav", SF_FORMAT_PCM_16, 400000, 2, std::vector<short>(2000, 99));

    const soundtest::ProbeRun run = Run({Play(scratch / "fastest.wav"), Play(scratch / "400k-stereo.wav")});

    EXPECT_EQ(run.results, (std::vector<int>{FALSE, FALSE}));
    EXPECT_TRUE(Recorded({bell, bell}));
}

// The run's connection is to a server that went away: the next press
// connects to the one that took its place.
TEST_F(SoundServerTest, APressAfterTheServerCameBackPlaysOnTheNewOne) {
    const Bytes sound = soundtest::Pattern(4000, 37, 3);
    soundtest::WriteU8MonoWave(scratch / "sound.wav", 22050, sound);
    soundtest::ProbeRun run;
    std::thread probe([&] {
        run = soundtest::RunProbe(
            {Play(scratch / "sound.wav"), "wait:" + (scratch / "back").string(), Play(scratch / "sound.wav")},
            ProbeEnvironment(), scratch.Path());
    });
    WaitUntil([&] { return soundtest::ProbeCallsReturned(scratch.Path()) == 1; });
    recorder->Stop(SIGINT);
    server.reset();
    server.emplace(scratch.Path(), NullSinkServer::Transport::Socket, NullSinkServer::Sink::SoundFiles);
    const bool back = server->Started();
    if (back) StartRecorder({});
    WriteTextFile(scratch / "back");
    probe.join();

    ASSERT_TRUE(back) << "the second server did not come up";
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.results, (std::vector<int>{TRUE, TRUE}));
    EXPECT_TRUE(Recorded({sound}));
}

// A server stopped with SIGSTOP takes connections on its socket and answers
// nothing. A press gives up on it within a few seconds with FALSE, and the
// first press after the server goes on plays.
struct StoppedCase {
    const char* name;
    bool beforeTheRun;  // stopped before the probe started, else between two presses
};

void PrintTo(const StoppedCase& c, std::ostream* out) {
    *out << c.name;
}

class StoppedServerTest : public SoundServerTest, public ::testing::WithParamInterface<StoppedCase> {};

TEST_P(StoppedServerTest, APressGivesUpAndTheFirstAfterTheServerGoesOnPlays) {
    const Bytes sound = soundtest::Pattern(8000, 37, 3);
    soundtest::WriteU8MonoWave(scratch / "sound.wav", 22050, sound);
    std::vector<std::string> calls = {Play(scratch / "sound.wav"), "wait:" + (scratch / "continued").string(),
                                      Play(scratch / "sound.wav")};
    if (!GetParam().beforeTheRun)
        calls.insert(calls.begin(), {Play(scratch / "sound.wav"), "wait:" + (scratch / "stopped").string()});
    const std::size_t stalled = GetParam().beforeTheRun ? 0 : 1;  // the press on the stopped server

    if (GetParam().beforeTheRun) server->Pause();
    soundtest::ProbeRun run;
    std::thread probe([&] { run = soundtest::RunProbe(calls, ProbeEnvironment(), scratch.Path()); });
    if (!GetParam().beforeTheRun) {
        WaitUntil([&] { return soundtest::ProbeCallsReturned(scratch.Path()) == 1; });
        server->Pause();
        WriteTextFile(scratch / "stopped");
    }
    const bool gaveUp = WaitUntil([&] { return soundtest::ProbeCallsReturned(scratch.Path()) == stalled + 1; });
    server->Resume();
    WriteTextFile(scratch / "continued");
    probe.join();

    ASSERT_TRUE(gaveUp) << "the press on the stopped server never returned";
    EXPECT_EQ(run.exitCode, 0);
    const auto presses =
        std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.starts_with("play:"); });
    std::vector<int> expected(static_cast<std::size_t>(presses), TRUE);
    expected[stalled] = FALSE;
    ASSERT_EQ(run.results, expected);
    EXPECT_LT(run.micros[stalled], 4'500'000) << "waited longer than a person would for the stopped server";
    std::vector<Bytes> heard(expected.size() - 1, sound);
    EXPECT_TRUE(Recorded(heard));
}

// libcanberra, which plays the warning and the default sound, waits half a
// minute for a stopped server: it is not asked, and the front end's bell rings.
TEST_F(SoundServerTest, TheWarningAndTheDefaultSoundGiveUpOnAStoppedServerAndRingTheBell) {
    InstallTheme("freedesktop", "");
    InstallSound("freedesktop", "dialog-warning", 2000, 1);
    InstallSound("freedesktop", "bell", 2000, 2);
    server->Pause();

    const soundtest::ProbeRun run = soundtest::RunProbe({Beep(MB_ICONEXCLAMATION), Play(scratch / "missing.wav")},
                                                        ProbeEnvironment(), scratch.Path());
    server->Resume();

    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.results, (std::vector<int>{FALSE, FALSE}));
    EXPECT_EQ(run.bells, (std::vector<int>{1, 1}));
    for (const long long micros : run.micros)
        EXPECT_LT(micros, 4'500'000) << "waited longer than a person would for the stopped server";
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedServerTest,
                         ::testing::Values(StoppedCase{"WhileIdle", false}, StoppedCase{"BeforeTheRun", true}),
                         [](const ::testing::TestParamInfo<StoppedCase>& info) {
                             return std::string(info.param.name);
                         });

// A desktop's sink mixes up to two seconds ahead. A stream of a short latency
// was queued behind that mix and heard that much late; the press waited for it.
// What reaches this sink is timed, not recorded: its monitor misses most of a
// stream that the sink rewinds its mix for, whichever client plays it.
class DesktopSinkTest : public SoundServerTest {
protected:
    void SetUp() override { StartServer(NullSinkServer::Sink::AsADesktop); }
};

TEST_F(DesktopSinkTest, APressReturnsOnceItsSoundHasPlayedNotAMixAheadLater) {
    soundtest::WriteU8MonoWave(scratch / "sound.wav", 22050, soundtest::Pattern(8000, 37, 3));
    const long long length = 8000 * 1'000'000LL / 22050;

    const soundtest::ProbeRun run = Run({Play(scratch / "sound.wav"), Play(scratch / "sound.wav")});

    ASSERT_EQ(run.results, (std::vector<int>{TRUE, TRUE}));
    for (const long long micros : run.micros) {
        // The null sink's clock may run a few ms ahead of the wall's.
        EXPECT_GE(micros, length - 50'000);
        // Far from a mix-ahead's delay, whatever the load.
        EXPECT_LT(micros, length + 1'200'000);
    }
}

TEST_F(DesktopSinkTest, APressReturnsFalseSoonWhenTheServerGoesAwayMidSound) {
    constexpr std::size_t Minute = 60 * 22050;
    soundtest::WriteU8MonoWave(scratch / "long.wav", 22050, soundtest::Pattern(Minute, 37, 3));

    ExpectAnEndWhenTheServerGoesAway(Play(scratch / "long.wav"), "media.name = \"sound\"");
}

}  // namespace

// PipeWire, as Debian's desktop runs it, speaking PulseAudio's protocol
// through pipewire-pulse; its graph in the sound files' rate, so the sink
// hears every sample unchanged, starting at a quantum of 256 frames or 1024
// (a desktop's default). The streams' latencies set the quantum while they
// run: the recorder's 100 ms raises it to 2048 frames at this rate, and the
// sound service's stream lowers it to 512 while a sound plays. (Held at 256
// frames of this rate, the graph itself drops cycles when the machine is
// busy.) What a press waits for at a desktop's quantum is measured by the
// press latency benchmark, at 48 kHz.
class PipeWireTest : public SoundServerTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        FindClients();
        if (IsSkipped()) return;
        if (const std::string why = PipeWireServer::WhyNone(); !why.empty()) GTEST_SKIP() << why;
        pipewire.emplace(scratch / "pipewire", 22050, GetParam());
        ASSERT_TRUE(pipewire->Started()) << "the PipeWire server did not come up";
        environment = pipewire->ClientEnvironment();
        StartRecorder({"--latency-msec=100"});
    }
};

TEST_P(PipeWireTest, EverySampleOfEachFileIsHeardInTurnAndEachPressLastsItsSound) {
    ExpectEachFileHeardInTurnForItsLength();
}

// The theme's bell is 16-bit: this server pads the last quantum of an 8-bit
// event sound with zero bytes, full scale below silence.
// The stream opened ahead for the files' format is not the one for another.
TEST_P(PipeWireTest, SoundsInOtherFormatsReachTheServerUnchanged) {
    ExpectOtherFormatsHeardUnchanged();
}

TEST_P(PipeWireTest, AFileNoOutputTakesGivesTheDefaultSoundAndFalse) {
    InstallTheme("freedesktop", "");
    const Bytes bell = soundtest::Pattern(3000, 39, 1);
    std::vector<short> wide;
    for (const std::uint8_t sample : bell)
        wide.push_back(static_cast<short>((sample - 128) * 256));
    soundtest::WriteSndfileWave(scratch / "share/sounds/freedesktop/stereo/bell.wav", SF_FORMAT_PCM_16, 22050, 1, wide);
    soundtest::WriteSndfileWave(scratch / "400k-stereo.wav", SF_FORMAT_PCM_16, 400000, 2, std::vector<short>(2000, 99));

    const soundtest::ProbeRun run = Run({Play(scratch / "400k-stereo.wav")});

    EXPECT_EQ(run.results, std::vector<int>{FALSE});
    EXPECT_TRUE(Recorded({bell}));
}

INSTANTIATE_TEST_SUITE_P(Quanta, PipeWireTest, ::testing::Values(256, 1024),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Quantum" + std::to_string(info.param);
                         });
