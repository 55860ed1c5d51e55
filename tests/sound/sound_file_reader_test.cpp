// Files the reader refuses without waiting on them, the odd ones it still
// reads, and reads in pieces of any size.
#include "platform/sound/sound_file_reader.h"
#include "sound_fixture.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Every byte the source gives, read capacity bytes at a time.
Bytes ReadAll(platform::SoundSource& source, std::size_t capacity) {
    // Capacity must hold at least one frame: with less, the limit below rounds down to 0, no count
    // falls under it and the loop never ends.
    Bytes all, piece(capacity);
    for (;;) {
        const std::size_t count = source.Read(piece.data(), capacity);
        all.insert(all.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(count));
        // A read counts as full when it fills all the whole frames that fit, so a smaller one
        // marks the end. With 4-byte frames and capacity 7 the limit is 7 / 4 * 4 = 4, not 7.
        if (count < capacity / source.Format().FrameBytes() * source.Format().FrameBytes()) return all;
    }
}

// A listening Unix socket bound to a name in the file system, closed on scope exit.
class BoundSocket {
public:
    explicit BoundSocket(const fs::path& name) : descriptor_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying one byte less than the field holds leaves the last zero of the cleared address
        // in place as the terminator.
        std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
        // The steps stop at the first that fails. The constructor doesn't throw, so a caller has
        // to ask Bound() whether the name exists and listens.
        bound_ = descriptor_ >= 0 &&
                 bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 listen(descriptor_, 1) == 0;
    }
    // Closing doesn't remove the name that bind made in the file system; it stays in the
    // directory.
    ~BoundSocket() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    // A copy would close the same descriptor a second time.
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    bool Bound() const { return bound_; }

private:
    int descriptor_;
    bool bound_ = false;
};

TEST(OpenSoundFile, RefusesWhatIsNoPlayableSound) {
    const ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    std::ofstream(scratch / "empty.wav");
    std::ofstream(scratch / "text.wav") << "This is not a sound, only a text that says so.\n";
    // The length is given because the literal holds zero bytes. The RIFF size of 4 covers just the
    // word WAVE, so neither a format nor a data chunk follows.
    std::ofstream(scratch / "header-only.wav", std::ios::binary).write("RIFF\x04\0\0\0WAVE", 12);
    fs::create_directory(scratch / "directory.wav");
    // 900 values make 100 frames of nine channels, written by libsndfile itself, so the file is
    // well formed and only what it holds can be refused.
    soundtest::WriteSndfileWave(scratch / "nine-channels.wav", SF_FORMAT_PCM_16, 22050, 9,
                                std::vector<short>(9 * 100, 1000));
    // A FIFO without a writer would hold up a plain open; one with a writer
    // that never writes, the first read.
    ASSERT_EQ(mkfifo((scratch / "fifo.wav").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((scratch / "held-fifo.wav").c_str(), 0600), 0);
    // On Linux, opening a FIFO for reading and writing doesn't wait for a peer, and the test
    // itself becomes the writer that stays silent.
    const int writer = open((scratch / "held-fifo.wav").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const BoundSocket socket(scratch / "socket.wav");
    ASSERT_TRUE(socket.Bound());
    // An endless stream of zeros, and a terminal.
    fs::create_symlink("/dev/zero", scratch / "zero.wav");
    // Without a controlling terminal the open itself fails, which gives the same expected result.
    fs::create_symlink("/dev/tty", scratch / "tty.wav");

    // The first name is never created; the others were all made above.
    for (const char* name : {"missing.wav", "empty.wav", "text.wav", "header-only.wav", "directory.wav",
                             "nine-channels.wav", "fifo.wav", "held-fifo.wav", "socket.wav", "zero.wav", "tty.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(platform::OpenSoundFile(scratch / name));
    }
    // Closed only after the loop, so that the held FIFO has a writer while the reader tries it.
    close(writer);
}

TEST(OpenSoundFile, AWaveWithoutFramesIsAnEmptySound) {
    const ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    soundtest::WriteU8MonoWave(scratch / "silent.wav", 11025, {});
    const auto sound = platform::OpenSoundFile(scratch / "silent.wav");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->Format().sampleRate, 11025);
    EXPECT_EQ(sound->Format().channels, 1);
    EXPECT_EQ(sound->Format().format, platform::SampleFormat::Unsigned8);
    EXPECT_EQ(sound->FrameCount(), 0u);
    // The first read gives 0 bytes, less than 512, so ReadAll stops at once.
    EXPECT_TRUE(ReadAll(*sound, 512).empty());
}

TEST(OpenSoundFile, ATruncatedWaveGivesTheFramesPresent) {
    const ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    std::vector<std::uint8_t> samples(1000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(i * 37 + 11);
    soundtest::WriteU8MonoWave(scratch / "cut.wav", 22050, samples);
    // The header still announces 1000 samples, but only 600 bytes follow its 44.
    fs::resize_file(scratch / "cut.wav", 44 + 600);

    const auto sound = platform::OpenSoundFile(scratch / "cut.wav");
    ASSERT_TRUE(sound);
    EXPECT_EQ(ReadAll(*sound, 512), std::vector<std::uint8_t>(samples.begin(), samples.begin() + 600));
}

TEST(OpenSoundFile, ReadsWholeFramesInPiecesOfAnySize) {
    // Stereo 16-bit: four bytes a frame, over more than one decoder block.
    const ScratchDirectory scratch{ScratchDirectory::Use::Aside};
    std::vector<short> samples(2 * 10000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(i * 7919 + 3);
    soundtest::WriteSndfileWave(scratch / "stereo.wav", SF_FORMAT_PCM_16, 44100, 2, samples);
    const Bytes expected = soundtest::AsBytes(samples);

    // One frame exactly, one frame and three spare bytes, 512 frames, 4096 frames and two spare
    // bytes, and more than the whole 40,000 bytes.
    for (std::size_t capacity : {4u, 7u, 2048u, 16386u, 100000u}) {
        SCOPED_TRACE(capacity);
        // ReadAll uses a source up, so each capacity needs a newly opened one.
        const auto sound = platform::OpenSoundFile(scratch / "stereo.wav");
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->FrameCount(), 10000u);
        EXPECT_EQ(ReadAll(*sound, capacity), expected);
    }
    const auto memory = platform::InMemory({44100, 2, platform::SampleFormat::Signed16, expected});
    EXPECT_EQ(memory->FrameCount(), 10000u);
    EXPECT_EQ(ReadAll(*memory, 7), expected) << "held in memory";
}

}  // namespace
