// sndPlaySound and MessageBeep heard for real: each case runs the probe process
// on SDL's disk audio driver, which writes what the device plays to a file,
// and compares those bytes with the sound's samples. libcanberra finds no
// sound server here, so the warning and the default sound are the built-in
// tone on that device, even where the theme has them.
#include "platform/sound/default_tone.h"
#include "platform/winapi.h"
#include "sound_fixture.h"
#include "tests/support/device_output.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using deviceoutput::Layout;
using deviceoutput::PlayedExactly;
using deviceoutput::S16Mono;
using deviceoutput::S16Stereo;
using deviceoutput::U8Mono;

// The file comes last because the probe splits at the first colon after the flags and takes all
// the rest as the name, so a path may hold colons itself.
std::string Play(const fs::path& file, UINT flags = SND_SYNC) {
    return "play:" + std::to_string(flags) + ":" + file.string();
}
std::string Beep(UINT type) {
    return "beep:" + std::to_string(type);
}
// Stays in force for all later calls of the run until another such command; it prints no line and
// so adds no result.
std::string Out(const fs::path& file) {
    return "out:" + file.string();
}

// Gives each test its own home, data and runtime directories and an environment that leads to the
// disk driver. Tests write their files, change the environment where they need to, then call Run
// once and compare the output files.
class SoundPlayerTest : public ::testing::Test {
protected:
    SoundPlayerTest() {
        fs::create_directories(scratch / "home");
        fs::create_directories(scratch / "share");
        fs::create_directories(scratch / "run");
        // The runtime directory is meant for its owner alone, so the rights of group and others,
        // which the umask may have left, are taken away.
        fs::permissions(scratch / "run", fs::perms::owner_all, fs::perm_options::replace);
        // Nothing from the test's own session gets in: sounds are looked up below the scratch
        // directory, the disk driver doesn't wait between buffers, and PULSE_SERVER names a socket
        // that nothing creates.
        environment = {{"HOME", (scratch / "home").string()},
                       {"XDG_DATA_DIRS", (scratch / "share").string()},
                       {"XDG_RUNTIME_DIR", (scratch / "run").string()},
                       {"SDL_AUDIODRIVER", "disk"},
                       {"SDL_DISKAUDIODELAY", "0"},
                       {"SDL_DISKAUDIOFILE", Output().string()},
                       {"CANBERRA_DRIVER", "pulse"},
                       {"PULSE_SERVER", "unix:" + (scratch / "no-server").string()}};
    }

    // Where the device's output goes unless a run says otherwise.
    fs::path Output() const { return scratch / "out.raw"; }

    // Runs the probe; no run may fail or write to stderr.
    soundtest::ProbeRun Run(const std::vector<std::string>& commands) {
        // The checks don't stop the test, since a function that returns a value can't use ASSERT.
        // Before indexing results or micros a test must check their size.
        soundtest::ProbeRun run = soundtest::RunProbe(commands, environment, scratch.Path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.errors, "");
        return run;
    }

    // A sound file of 8-bit mono samples at 22,050 Hz.
    Bytes WriteSound(const fs::path& file, std::size_t count, unsigned seed) {
        // The step is odd for every seed, so the pattern runs through all byte values, and
        // different seeds give different sequences: seed 3 means step 43 from offset 3.
        Bytes samples = soundtest::Pattern(count, 37 + 2 * seed, seed);
        soundtest::WriteU8MonoWave(file, 22050, samples);
        return samples;
    }

    // Installs a theme sound in $HOME/.local/share; gives its samples.
    Bytes InstallThemeSound(const std::string& name, unsigned seed) {
        // With XDG_DATA_HOME not set, the user's data directory is .local/share under HOME, which
        // the environment points at the scratch directory.
        const fs::path directory = scratch / "home/.local/share/sounds/freedesktop/stereo";
        fs::create_directories(directory);
        // The length depends on the seed as well: 3100 samples for seed 1 and 3200 for seed 2, so
        // two theme sounds can't be taken for each other.
        return WriteSound(directory / (name + ".wav"), 3000 + 100 * seed, seed);
    }

    // Declared before the environment, and both before the constructor's body, which uses the
    // directory's paths to fill the map.
    ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    std::map<std::string, std::string> environment;
};

TEST_F(SoundPlayerTest, PlaysAn8BitMonoFileSampleForSample) {
    const Bytes samples = WriteSound(scratch / "tone.wav", 8000, 3);

    const soundtest::ProbeRun run = Run({Play(scratch / "tone.wav")});

    EXPECT_EQ(run.results, std::vector<int>{TRUE});
    EXPECT_TRUE(PlayedExactly(ReadBytes(Output()), samples, U8Mono));
}

TEST_F(SoundPlayerTest, PlaysFilesOneAfterAnotherEachInItsOwnFormat) {
    // All three files play in one process, so the device has to go from 8-bit mono to 16-bit
    // stereo at twice the rate and back again.
    const Bytes first = WriteSound(scratch / "first.wav", 5000, 1);
    std::vector<short> second(2 * 5000);
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<short>(i * 7919 + 3);
    soundtest::WriteSndfileWave(scratch / "second.wav", SF_FORMAT_PCM_16, 44100, 2, second);
    const Bytes third = WriteSound(scratch / "third.wav", 300, 2);

    // Each sound gets its own output file, so bytes that slip from one sound into the next would
    // show up in the comparison.
    const soundtest::ProbeRun run =
        Run({Out(scratch / "1.raw"), Play(scratch / "first.wav"), Out(scratch / "2.raw"), Play(scratch / "second.wav"),
             Out(scratch / "3.raw"), Play(scratch / "third.wav")});

    EXPECT_EQ(run.results, (std::vector<int>{TRUE, TRUE, TRUE}));
    EXPECT_TRUE(PlayedExactly(ReadBytes(scratch / "1.raw"), first, U8Mono));
    EXPECT_TRUE(PlayedExactly(ReadBytes(scratch / "2.raw"), soundtest::AsBytes(second), S16Stereo));
    EXPECT_TRUE(PlayedExactly(ReadBytes(scratch / "3.raw"), third, U8Mono));
}

// PulseAudio comes first, straight to its server; without one, SDL's next driver plays.
TEST_F(SoundPlayerTest, WithoutAPulseAudioServerTheNextDriverPlays) {
    environment["SDL_AUDIODRIVER"] = "pulseaudio,disk";  // PULSE_SERVER names no server
    const Bytes samples = WriteSound(scratch / "tone.wav", 3000, 2);

    const soundtest::ProbeRun run = Run({Play(scratch / "tone.wav")});

    EXPECT_EQ(run.results, std::vector<int>{TRUE});
    EXPECT_TRUE(PlayedExactly(ReadBytes(Output()), samples, U8Mono));
}

TEST_F(SoundPlayerTest, ReturnsOnlyAfterTheLastFrameHasBeenPlayed) {
    // Unpaced, the disk driver plays faster than real time; paced, it takes a
    // buffer's time per buffer, exactly so at 8,000 frames per second.
    environment.erase("SDL_DISKAUDIODELAY");
    // 2000 frames at 8000 per second last a quarter of a second, which is the 250,000 microseconds
    // expected below.
    const Bytes samples = soundtest::Pattern(2000, 41, 5);
    soundtest::WriteU8MonoWave(scratch / "quarter-second.wav", 8000, samples);

    const soundtest::ProbeRun run = Run({Play(scratch / "quarter-second.wav")});

    // Has to stop the test on failure, because the next check reads micros[0].
    ASSERT_EQ(run.results, std::vector<int>{TRUE});
    EXPECT_GE(run.micros[0], 250'000);
    EXPECT_TRUE(PlayedExactly(ReadBytes(Output()), samples, U8Mono));
}

TEST_F(SoundPlayerTest, AFileThatCannotBePlayedGivesTheDefaultSoundAndFalse) {
    // The theme has a bell, yet the tone is expected: without a sound server the theme's sound
    // isn't used.
    InstallThemeSound("bell", 1);
    const Bytes tone = platform::DefaultTone().bytes;
    std::ofstream(scratch / "empty.wav");
    std::ofstream(scratch / "text.wav") << "not a sound\n";
    fs::create_directory(scratch / "directory.wav");
    // Neither is waited on: a FIFO no one writes, a device.
    ASSERT_EQ(mkfifo((scratch / "fifo.wav").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", scratch / "device.wav");
    const std::vector<std::string> names{"missing.wav",   "empty.wav", "text.wav",
                                         "directory.wav", "fifo.wav",  "device.wav"};
    std::vector<std::string> commands;
    // Each name gets its own output file, so every failure must bring its own complete tone.
    for (const std::string& name : names) {
        commands.push_back(Out(scratch / (name + ".raw")));
        commands.push_back(Play(scratch / name));
    }
    commands.push_back(Out(scratch / "empty-name.raw"));
    // Nothing follows the second colon, so the probe passes an empty file name.
    commands.push_back("play:0:");

    const soundtest::ProbeRun run = Run(commands);

    // Six names and the empty one make seven calls; the out commands add no results.
    EXPECT_EQ(run.results, std::vector<int>(names.size() + 1, FALSE));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(PlayedExactly(ReadBytes(scratch / (name + ".raw")), tone, S16Mono));
    }
    EXPECT_TRUE(PlayedExactly(ReadBytes(scratch / "empty-name.raw"), tone, S16Mono));
}

// Paced, the disk driver sleeps a buffer's time per buffer, 512 s at 1 Hz,
// and SDL's close of the device waits that sleep out: the press gives up on
// the sound, and the end of the run does not wait for the close.
TEST_F(SoundPlayerTest, TheRunEndsWithinASecondWhateverTheOutputIsDoing) {
    environment.erase("SDL_DISKAUDIODELAY");
    soundtest::WriteU8MonoWave(scratch / "slow.wav", 1, {0x90});

    const soundtest::ProbeRun run = Run({Play(scratch / "slow.wav")});

    ASSERT_EQ(run.results.size(), 1u);
    // Start-up included, which a sanitizer build slows.
    EXPECT_LT(run.lifeMicros - run.micros[0], 2'000'000) << "the process waited for the device to close";
}

TEST_F(SoundPlayerTest, AHugeFileIsPlayedToItsEndInSmallMemory) {
    // 4 GiB of 32-bit samples, eight channels at 192 kHz so that the device
    // moves 16 KiB a buffer: a real header over a hole in a sparse file.
    constexpr std::uint32_t DataBytes = 0xFFFFFFE0;
    soundtest::WritePcmWaveHeader(scratch / "huge.wav", 192000, 8, 32, DataBytes);
    // The sum must be made in the wider type: 4,294,967,264 + 44 is more than 32 bits can hold and
    // would wrap to a tiny file.
    fs::resize_file(scratch / "huge.wav", 44 + std::uintmax_t{DataBytes});

    // The output is thrown away, as it would be as large as the sound. The peak is asked for last
    // because it is the highest value so far, so it covers the whole playback.
    const soundtest::ProbeRun run = Run({Out("/dev/null"), Play(scratch / "huge.wav"), "peak"});

    // Only play and peak give results. The test stops here if one is missing, since both are read
    // by index.
    ASSERT_EQ(run.results.size(), 2u);
    EXPECT_EQ(run.results[0], TRUE) << "played to its end";
    // 64 MiB, a small fraction of the 4 GiB played, so the sound can't have been held in memory as
    // a whole.
    EXPECT_LT(run.results[1], 64 * 1024) << "KiB at the peak";
    std::printf("peak resident memory playing %u bytes: %d KiB, in %lld ms\n", DataBytes, run.results[1],
                run.micros[0] / 1000);
}

TEST_F(SoundPlayerTest, NoDefaultPlaysNothingForAMissingFileButStillPlaysAGoodOne) {
    InstallThemeSound("bell", 1);
    const Bytes samples = WriteSound(scratch / "good.wav", 1000, 4);

    // No out command comes before the missing file, so a device opened for it would write to the
    // default output. The good file is sent elsewhere to keep that one untouched.
    const soundtest::ProbeRun run = Run({Play(scratch / "missing.wav", SND_NODEFAULT), Out(scratch / "good.raw"),
                                         Play(scratch / "good.wav", SND_NODEFAULT)});

    EXPECT_EQ(run.results, (std::vector<int>{FALSE, TRUE}));
    // The disk driver creates its file when a device opens, so no file means no device.
    EXPECT_FALSE(fs::exists(Output())) << "a device was opened";
    EXPECT_TRUE(PlayedExactly(ReadBytes(scratch / "good.raw"), samples, U8Mono));
}

TEST_F(SoundPlayerTest, WithoutAnyThemeTheDefaultSoundIsTheBuiltInTone) {
    const soundtest::ProbeRun run = Run({Play(scratch / "missing.wav")});

    EXPECT_EQ(run.results, std::vector<int>{FALSE});
    const Bytes tone = platform::DefaultTone().bytes;
    // Zero is silence in 16-bit samples. A tone of nothing but zeros would make the comparison
    // below say little.
    ASSERT_TRUE(std::any_of(tone.begin(), tone.end(), [](std::uint8_t b) { return b != 0; }));
    EXPECT_TRUE(PlayedExactly(ReadBytes(Output()), tone, S16Mono));
}

// The probe exits right after the last call, so this also shows that a beep
// still playing is not cut off at exit.
TEST_F(SoundPlayerTest, EveryBeepIsTheBuiltInToneWhereTheThemesSoundsCannotBePlayed) {
    InstallThemeSound("dialog-warning", 2);
    InstallThemeSound("bell", 1);
    // The warning, the default beep, and the value that asks Windows for a simple beep; the type
    // in decimal names the output file, such as 0.raw for MB_OK.
    const std::vector<UINT> types{MB_ICONEXCLAMATION, MB_OK, 0xFFFFFFFFu};
    std::vector<std::string> commands;
    for (const UINT type : types) {
        commands.push_back(Out(scratch / (std::to_string(type) + ".raw")));
        commands.push_back(Beep(type));
    }

    const soundtest::ProbeRun run = Run(commands);

    EXPECT_EQ(run.results, std::vector<int>(types.size(), TRUE));
    for (const UINT type : types) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(PlayedExactly(ReadBytes(scratch / (std::to_string(type) + ".raw")), platform::DefaultTone().bytes,
                                  S16Mono));
    }
}

TEST_F(SoundPlayerTest, AWarningBeepEndsBeforeTheNextSoundStarts) {
    InstallThemeSound("dialog-warning", 2);
    const Bytes samples = WriteSound(scratch / "next.wav", 2000, 6);

    // If the next sound started too early, beep.raw would lack the end of the tone, or next.raw
    // would hold more than the samples of its file.
    const soundtest::ProbeRun run = Run(
        {Out(scratch / "beep.raw"), Beep(MB_ICONEXCLAMATION), Out(scratch / "next.raw"), Play(scratch / "next.wav")});

    EXPECT_EQ(run.results, (std::vector<int>{TRUE, TRUE}));
    EXPECT_TRUE(PlayedExactly(ReadBytes(scratch / "beep.raw"), platform::DefaultTone().bytes, S16Mono));
    EXPECT_TRUE(PlayedExactly(ReadBytes(scratch / "next.raw"), samples, U8Mono));
}

// Any WAVE file plays, its samples reaching the device unchanged.
struct FormatCase {
    // Serves as the suffix of the test's name as well, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int subformat;
    int sampleRate;
    int channels;
};

// GoogleTest finds this by the argument's type and prints the name; otherwise it would show the
// struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

class WaveFormatTest : public SoundPlayerTest, public ::testing::WithParamInterface<FormatCase> {};

// Writes the case's file, longer than one block of the decoder; gives the
// bytes the device must receive.
Bytes WriteFormatCase(const FormatCase& c, const fs::path& file) {
    // 5000 frames whatever the channel count: six channels make 30,000 values.
    const std::size_t count = static_cast<std::size_t>(5000 * c.channels);
    switch (c.subformat) {
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW: {
        std::vector<short> samples(count);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = static_cast<short>(i * 7919 + 1);
        soundtest::WriteSndfileWave(file, c.subformat, c.sampleRate, c.channels, samples);
        // Mu-law keeps 8 bits a sample and loses detail, so the samples written can't be the
        // expected ones. The finished file is decoded to float instead, whereas 16-bit samples
        // come back as they were.
        return c.subformat == SF_FORMAT_PCM_16 ? soundtest::AsBytes(samples) : soundtest::DecodeToFloatBytes(file);
    }
    case SF_FORMAT_PCM_24: {
        // 24-bit samples arrive as the high 24 bits of 32-bit ones.
        std::vector<int> samples(count);
        // The product is cut to 32 bits and its low byte cleared, because a 24-bit file can't
        // store that byte. For i = 1, 0x9E3779B1 becomes 0x9E377900.
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = static_cast<int>(i * 2654435761u) & ~0xFF;
        soundtest::WriteSndfileWave(file, c.subformat, c.sampleRate, c.channels, samples);
        return soundtest::AsBytes(samples);
    }
    case SF_FORMAT_FLOAT: {
        std::vector<float> samples(count);
        // Keeps within full scale: the remainder runs from 0 to 2000, giving -1 to 1. For i = 1 it
        // is 613, so the sample is about -0.387.
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = static_cast<float>((i * 613) % 2001) / 1000.0f - 1.0f;
        soundtest::WriteSndfileWave(file, c.subformat, c.sampleRate, c.channels, samples);
        return soundtest::AsBytes(samples);
    }
    }
    // A subformat without a case above ends here, and the test then stops at its check for empty
    // bytes. A new format needs its own case.
    return {};
}

TEST_P(WaveFormatTest, ReachesTheDeviceUnchanged) {
    const Bytes expected = WriteFormatCase(GetParam(), scratch / "sound.wav");
    ASSERT_FALSE(expected.empty());

    const soundtest::ProbeRun run = Run({Play(scratch / "sound.wav")});

    EXPECT_EQ(run.results, std::vector<int>{TRUE});
    // Only 16-bit files reach the device in 2 bytes a sample; 24-bit ones are widened to 32-bit
    // integers, and float and mu-law arrive as 4-byte floats.
    const std::size_t sampleBytes = GetParam().subformat == SF_FORMAT_PCM_16 ? 2 : 4;
    // The second value is the size of a frame: six channels of 2 bytes make 12.
    const Layout layout{0x00, sampleBytes * static_cast<std::size_t>(GetParam().channels)};
    EXPECT_TRUE(PlayedExactly(ReadBytes(Output()), expected, layout));
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveFormatTest,
                         ::testing::Values(FormatCase{"Pcm16Stereo44100", SF_FORMAT_PCM_16, 44100, 2},
                                           FormatCase{"Pcm24Mono48000", SF_FORMAT_PCM_24, 48000, 1},
                                           FormatCase{"FloatStereo22050", SF_FORMAT_FLOAT, 22050, 2},
                                           FormatCase{"Pcm16SixChannels48000", SF_FORMAT_PCM_16, 48000, 6},
                                           FormatCase{"MuLawMono8000", SF_FORMAT_ULAW, 8000, 1}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Without a usable device every call fails at once and nothing is printed.
struct NoDeviceCase {
    const char* name;
    std::map<std::string, std::string> overrides;
    // True when the case leaves the choice of driver to SDL, which then tries its drivers in turn
    // and could find a real card.
    bool probesEveryDriver;
};

void PrintTo(const NoDeviceCase& c, std::ostream* out) {
    *out << c.name;
}

class NoDeviceTest : public SoundPlayerTest, public ::testing::WithParamInterface<NoDeviceCase> {};

// Nothing is heard, so each call rings the front end's bell, and the first
// says why on standard error, once for the run.
TEST_P(NoDeviceTest, EveryCallReturnsFalseAndRingsTheBellSayingWhyOnce) {
    const NoDeviceCase& c = GetParam();
    if (c.probesEveryDriver && fs::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
    InstallThemeSound("bell", 1);
    InstallThemeSound("dialog-warning", 2);
    WriteSound(scratch / "good.wav", 1000, 4);
    for (const auto& [name, value] : c.overrides) {
        if (value.empty()) {
            environment.erase(name);
        } else {
            environment[name] = value.starts_with("@") ? (scratch / value.substr(1)).string() : value;
        }
    }

    const soundtest::ProbeRun run =
        soundtest::RunProbe({Play(scratch / "good.wav"), Play(scratch / "missing.wav"), Beep(MB_ICONEXCLAMATION),
                             Beep(MB_OK), Play(scratch / "good.wav")},
                            environment, scratch.Path());

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.results, std::vector<int>(5, FALSE));
    EXPECT_EQ(run.bells, std::vector<int>(5, 1));
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_NE(run.errors.find("sound_probe: no sound: "), std::string::npos) << run.errors;
}

// "@name" is a path in the scratch directory; an empty value removes the variable.
INSTANTIATE_TEST_SUITE_P(
    Devices, NoDeviceTest,
    ::testing::Values(
        NoDeviceCase{"NoServerNorCard", {{"SDL_AUDIODRIVER", ""}, {"PULSE_SERVER", "unix:@no-server"}}, true},
        NoDeviceCase{
            "PulseAudioWithoutServer", {{"SDL_AUDIODRIVER", "pulseaudio"}, {"PULSE_SERVER", "unix:@no-server"}}, false},
        NoDeviceCase{"AlsaWithoutCard", {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "hw:7"}}, false},
        NoDeviceCase{"DiskFileCannotBeCreated", {{"SDL_DISKAUDIOFILE", "@no-such-directory/out.raw"}}, false}),
    [](const ::testing::TestParamInfo<NoDeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
