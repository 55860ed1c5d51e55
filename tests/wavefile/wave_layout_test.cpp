// The WAVE layout as written: sample counts, the 44 header bytes, what an
// independent reader (libsndfile) finds in the files, and the refused durations.
#include <sndfile.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/instrument.h"
#include "render/renderer.h"
#include "wave_test_support.h"
#include "wavefile/wave_writer.h"

namespace {

class WaveLayout : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    const BoundPhaseTable phases;
};

// What libsndfile reports for a file, samples as it converts them to 16 bits.
struct IndependentReading {
    bool opened = false;
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    sf_count_t frames = 0;
    std::vector<short> samples;
};

IndependentReading ReadWithLibsndfile(const std::string& path) {
    IndependentReading reading;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return reading;
    reading.opened = true;
    reading.format = info.format;
    reading.channels = info.channels;
    reading.sampleRate = info.samplerate;
    reading.frames = info.frames;
    reading.samples.resize(static_cast<std::size_t>(info.frames) + 1);
    reading.samples.resize(static_cast<std::size_t>(
        sf_read_short(file, reading.samples.data(), static_cast<sf_count_t>(reading.samples.size()))));
    sf_close(file);
    return reading;
}

// Unsigned 8-bit samples as libsndfile widens them: centred on 128, times 256.
std::vector<short> WidenedSamples(const std::vector<uint8_t>& bytes) {
    std::vector<short> widened;
    for (uint8_t byte : bytes)
        widened.push_back(static_cast<short>((byte - 128) * 256));
    return widened;
}

TEST(WaveSampleCount, WholeSamplesRoundedUpToEven) {
    const struct {
        int16_t duration;
        int32_t samples;
    } cases[] = {
        {1, 22},          // 22.05 samples
        {23, 508},        // 507.15, odd when truncated
        {313, 6902},      // 6,901.65
        {330, 7276},      // 7,276.5
        {360, 7938},      // exactly 7,938
        {2972, 65532},    // the longest sound that can be written
        {32767, 722512},  // the product still fits 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaveSampleCount(c.duration), c.samples) << c.duration << " ms";
}

TEST_F(WaveLayout, HeaderBytesAreTheRiffPcmLayout) {
    ASSERT_EQ(WriteInstrumentWave(TestTone(313), "Tone.Wav"), 1);
    const std::vector<uint8_t> bytes = ReadBytes("Tone.Wav");
    ASSERT_EQ(bytes.size(), 44u + 6902u);
    const std::vector<uint8_t> expected = {
        'R',  'I',  'F',  'F',  0x1A, 0x1B, 0x00, 0x00,                          // 6,902 + 36
        'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',  0x10, 0x00, 0x00, 0x00,  // format record of 16 bytes
        0x01, 0x00, 0x01, 0x00,                                                  // PCM, mono
        0x22, 0x56, 0x00, 0x00,                                                  // 22,050 frames a second
        0x22, 0x56, 0x00, 0x00,                                                  // 22,050 bytes a second
        0x01, 0x00, 0x08, 0x00,                                                  // 1 byte a frame, 8 bits
        'd',  'a',  't',  'a',  0xF6, 0x1A, 0x00, 0x00,                          // 6,902 samples
    };
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 44), expected);
}

TEST_F(WaveLayout, SizeFieldsFollowTheSampleCount) {
    for (int16_t duration : {1, 23, 313, 330, 360, 2972}) {
        const std::string name = "Tone" + std::to_string(duration) + ".Wav";
        ASSERT_EQ(WriteInstrumentWave(TestTone(duration), name.c_str()), 1) << name;
        const std::vector<uint8_t> bytes = ReadBytes(name);
        const uint32_t samples = static_cast<uint32_t>(WaveSampleCount(duration));
        EXPECT_EQ(bytes.size(), 44u + samples) << name;
        EXPECT_EQ(Le32At(bytes, 4), bytes.size() - 8) << name;
        EXPECT_EQ(Le32At(bytes, 40), samples) << name;
    }
    EXPECT_EQ(DirectoryEntries().size(), 6u) << "no temporary file stays behind";
}

TEST_F(WaveLayout, IndependentReaderAgreesWithTheRenderer) {
    struct Case {
        std::string name;
        Instrument instrument;
        std::size_t fileSize;
    };
    const Case cases[] = {
        {"Tone.Wav", TestTone(313), 44 + 6902},
        {SoundFileNames[0], Instruments[0], 7982},
        {SoundFileNames[1], Instruments[1], 6946},
        {SoundFileNames[2], Instruments[2], 7320},
    };
    for (const Case& c : cases) {
        const int32_t sampleCount = WaveSampleCount(c.instrument.duration);
        // The reference renders from a copy of the bound table, the writer
        // from the table itself: both start from the same phases.
        const std::vector<uint8_t> rendered = RenderFromACopyOf(phases.table, c.instrument, sampleCount);
        ASSERT_EQ(rendered.size(), static_cast<std::size_t>(sampleCount)) << c.name;
        ASSERT_EQ(WriteInstrumentWave(c.instrument, c.name.c_str()), 1) << c.name;

        EXPECT_EQ(std::filesystem::file_size(c.name), c.fileSize) << c.name;
        const IndependentReading reading = ReadWithLibsndfile(c.name);
        ASSERT_TRUE(reading.opened) << c.name << ": " << sf_strerror(nullptr);
        EXPECT_EQ(reading.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << c.name;
        EXPECT_EQ(reading.channels, 1) << c.name;
        EXPECT_EQ(reading.sampleRate, 22050) << c.name;
        EXPECT_EQ(reading.frames, sampleCount) << c.name;
        EXPECT_EQ(reading.samples, WidenedSamples(rendered)) << c.name;
    }
}

TEST_F(WaveLayout, ExistingFileIsReplacedWhole) {
    WriteTextFile("Tone.Wav", std::string(20000, 'x'));
    ASSERT_EQ(WriteInstrumentWave(TestTone(360), "Tone.Wav"), 1);
    const std::vector<uint8_t> bytes = ReadBytes("Tone.Wav");
    ASSERT_EQ(bytes.size(), 44u + 7938u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Tone.Wav"});
}

TEST_F(WaveLayout, FileInASubdirectoryIsWrittenThere) {
    std::filesystem::create_directory("sounds");
    ASSERT_EQ(WriteInstrumentWave(TestTone(330), "sounds/Tone.Wav"), 1);
    EXPECT_EQ(std::filesystem::file_size("sounds/Tone.Wav"), 44u + 7276u);
    EXPECT_EQ(DirectoryEntries("sounds"), std::vector<std::string>{"Tone.Wav"});
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"sounds"});
}

TEST_F(WaveLayout, UnwritableSoundsAreRefusedWithoutAFile) {
    // Negative durations give a negative count; 0 ms gives no samples at all;
    // from 2,973 ms on the count no longer fits the 16-bit buffer size.
    for (int16_t duration : {-32768, -1, 0, 2973, 32767})
        EXPECT_EQ(WriteInstrumentWave(TestTone(duration), "Tone.Wav"), 0) << duration << " ms";
    Instrument tooManyPartials = TestTone(100);
    tooManyPartials.partialCount = PhaseTableSize + 1;
    EXPECT_EQ(WriteInstrumentWave(tooManyPartials, "Tone.Wav"), 0);
    EXPECT_EQ(WriteInstrumentWave(TestTone(100), ""), 0);
    EXPECT_TRUE(DirectoryEntries().empty());
}

}  // namespace
