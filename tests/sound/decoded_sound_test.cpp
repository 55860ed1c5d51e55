// Files the decoder refuses, and the odd ones it still reads.
#include "platform/sound/decoded_sound.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes small files into a scratch directory and checks what the decoder makes of each. Input
// that holds no playable sound must give a false result, a wave with no frames an empty sound, and
// a wave cut short the samples that remain. Each test makes its own files, so none depends on
// another.
TEST(DecodeSoundFile, RefusesWhatIsNoPlayableSound) {
    const ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    std::ofstream(scratch / "empty.wav");
    std::ofstream(scratch / "text.wav") << "This is not a sound, only a text that says so.\n";
    // The length is explicit because the text holds zero bytes, at which << would stop. The RIFF
    // size of 4 covers just the WAVE tag.
    std::ofstream(scratch / "header-only.wav", std::ios::binary).write("RIFF\x04\0\0\0WAVE", 12);
    fs::create_directory(scratch / "directory.wav");
    soundtest::WriteSndfileWave(scratch / "nine-channels.wav", SF_FORMAT_PCM_16, 22050, 9,
                                std::vector<short>(9 * 100, 1000));

    for (const char* name :
         {"missing.wav", "empty.wav", "text.wav", "header-only.wav", "directory.wav", "nine-channels.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(platform::DecodeSoundFile(scratch / name));
    }
}

TEST(DecodeSoundFile, AWaveWithoutFramesIsAnEmptySound) {
    const ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    soundtest::WriteU8MonoWave(scratch / "silent.wav", 11025, {});
    const auto sound = platform::DecodeSoundFile(scratch / "silent.wav");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->sampleRate, 11025);
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->format, platform::SampleFormat::Unsigned8);
    EXPECT_TRUE(sound->bytes.empty());
}

TEST(DecodeSoundFile, ATruncatedWaveGivesTheFramesPresent) {
    const ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    std::vector<std::uint8_t> samples(1000);
    // The odd step 37 visits all 256 byte values before repeating, so data shifted by a few bytes
    // would not compare equal.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(i * 37 + 11);
    soundtest::WriteU8MonoWave(scratch / "cut.wav", 22050, samples);
    // Keeps 44 bytes of header and the first 600 of the 1000 one-byte frames.
    fs::resize_file(scratch / "cut.wav", 44 + 600);

    const auto sound = platform::DecodeSoundFile(scratch / "cut.wav");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->bytes, std::vector<std::uint8_t>(samples.begin(), samples.begin() + 600));
}

}  // namespace
