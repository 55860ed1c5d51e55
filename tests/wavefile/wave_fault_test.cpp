// The WAVE writer under real faults: a file-size limit, a directory it may not
// write, a name taken by a directory, a link planted under the name, the
// permissions of the finished file under different umasks, and the hidden
// files of killed runs. Each fault is also met where the kernel refuses files
// without a name, as some file systems do.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <ios>
#include <string>
#include <vector>

#include "wave_test_support.h"
#include "wavefile/wave_writer.h"

namespace {

// The unprivileged identity root drops to where permissions must hold.
constexpr uid_t NobodyId = 65534;

// Bytes a 330 ms test tone takes on disk: 44 header bytes and 7,276 samples.
constexpr rlim_t ToneFileSize = 44 + 7276;

class WaveFaults : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    const BoundPhaseTable phases;
};

std::size_t OpenDescriptorCount() {
    return DirectoryEntries("/proc/self/fd").size();
}

// What a write past the file-size limit does to the writing process.
enum class PastTheLimit { WriteFails, ProcessIsKilled };

// Where the file is made while it is written.
enum class Files { Unnamed, Hidden };

const char* NameOf(Files files) {
    return files == Files::Unnamed ? "unnamed files" : "hidden names";
}

// Exit code of a child whose write failed at another step than expected.
constexpr int OtherStepFailed = 101;
// Exit code of a child whose call left a descriptor open.
constexpr int DescriptorLeaked = 102;

// The statements below are for the child of EXPECT_EXIT: they change the
// process for good and exit with the errno the writer gives (0 for success),
// ChildSetupFailed, OtherStepFailed or DescriptorLeaked.

// Makes the kernel refuse unnamed files in this process when asked to.
void Prepare(Files files) {
    if (files == Files::Hidden && !RefuseUnnamedFiles()) ExitWith(ChildSetupFailed);
}

// Writes the test tone to name and exits with what the writer gives, unless
// it failed at another step than step.
[[noreturn]] void WriteAndExit(const char* name, WaveWriteStep step) {
    const std::size_t descriptors = OpenDescriptorCount();
    const WaveWriteResult result = WriteWaveFile(TestTone(330), name);
    if (OpenDescriptorCount() != descriptors) ExitWith(DescriptorLeaked);
    if (!result.Succeeded() && result.failedStep != step) ExitWith(OtherStepFailed);
    ExitWith(result.error);
}

// Writes the test tone to name with files limited to limit bytes; SIGXFSZ,
// ignored, makes writes past the limit fail, at its default it kills.
[[noreturn]] void WriteUnderFileSizeLimit(rlim_t limit, const char* name = "Tone.Wav",
                                          PastTheLimit past = PastTheLimit::WriteFails, Files files = Files::Unnamed) {
    const rlimit fileSize{limit, limit};
    Prepare(files);
    if (past == PastTheLimit::WriteFails && std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) ExitWith(ChildSetupFailed);
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ExitWith(ChildSetupFailed);
    WriteAndExit(name, WaveWriteStep::Write);
}

// Writes the test tone to name, making files as files says.
[[noreturn]] void WriteMaking(Files files, const char* name, WaveWriteStep step = WaveWriteStep::None) {
    Prepare(files);
    WriteAndExit(name, step);
}

// Writes the test tone to name without permission to create files in the
// working directory: as root it drops to an unprivileged user, since root
// ignores permissions; otherwise it removes its own write permission. The
// directory listed in writable stays writable.
[[noreturn]] void WriteWithoutWritePermission(const char* name, const char* writable = nullptr,
                                              Files files = Files::Unnamed) {
    Prepare(files);
    const bool root = geteuid() == 0;
    std::filesystem::permissions(".", root ? std::filesystem::perms(0755) : std::filesystem::perms(0555));
    if (root && writable && chown(writable, NobodyId, NobodyId) != 0) ExitWith(ChildSetupFailed);
    if (root && (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
        ExitWith(ChildSetupFailed);
    WriteAndExit(name, WaveWriteStep::Create);
}

TEST_F(WaveFaults, FileSizeLimitFailsTheWriteAndLeavesNothing) {
    for (Files files : {Files::Unnamed, Files::Hidden}) {
        SCOPED_TRACE(NameOf(files));
        // Nothing fits, part of the header, the header alone, all but one sample.
        for (rlim_t limit : {rlim_t{0}, rlim_t{20}, rlim_t{44}, ToneFileSize - 1}) {
            EXPECT_EXIT(WriteUnderFileSizeLimit(limit, "Tone.Wav", PastTheLimit::WriteFails, files),
                        testing::ExitedWithCode(EFBIG), "")
                << "limit " << limit;
            EXPECT_TRUE(DirectoryEntries().empty()) << "limit " << limit;
        }
        EXPECT_EXIT(WriteUnderFileSizeLimit(ToneFileSize, "Tone.Wav", PastTheLimit::WriteFails, files),
                    testing::ExitedWithCode(0), "")
            << "a file of exactly the limit fits";
        EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Tone.Wav"});
        std::filesystem::remove("Tone.Wav");
    }
}

TEST_F(WaveFaults, FailedWriteKeepsAnExistingFileIntact) {
    WriteTextFile("Tone.Wav", "earlier content");
    EXPECT_EXIT(WriteUnderFileSizeLimit(100), testing::ExitedWithCode(EFBIG), "");
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Tone.Wav"});
    const std::vector<uint8_t> bytes = ReadBytes("Tone.Wav");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier content");
}

TEST_F(WaveFaults, KillInMidWriteLeavesNoPartialFileUnderTheName) {
    // SIGXFSZ at its default kills the child at the first write past the
    // limit, inside the sample write. A file without a name goes with it; a
    // hidden one stays until the next write in its directory.
    WriteTextFile("Old.Wav", "earlier content");
    for (Files files : {Files::Unnamed, Files::Hidden}) {
        SCOPED_TRACE(NameOf(files));
        for (const char* name : {"New.Wav", "Old.Wav"}) {
            EXPECT_EXIT(WriteUnderFileSizeLimit(100, name, PastTheLimit::ProcessIsKilled, files),
                        testing::KilledBySignal(SIGXFSZ), "")
                << name;
        }
        const std::vector<std::string> entries = DirectoryEntries();
        if (files == Files::Hidden) {
            // The second run removed what the first left.
            ASSERT_EQ(entries.size(), 2u);
            EXPECT_TRUE(entries[0].starts_with(".Timbrola-")) << entries[0];
        } else {
            EXPECT_EQ(entries, std::vector<std::string>{"Old.Wav"});
        }
        const std::vector<uint8_t> bytes = ReadBytes("Old.Wav");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier content");
    }
    EXPECT_EXIT(WriteMaking(Files::Hidden, "New.Wav"), testing::ExitedWithCode(0), "");
    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"New.Wav", "Old.Wav"})) << "the dead runs' files are gone";
}

TEST_F(WaveFaults, UnwritableDirectoryFails) {
    for (Files files : {Files::Unnamed, Files::Hidden}) {
        EXPECT_EXIT(WriteWithoutWritePermission("Tone.Wav", nullptr, files), testing::ExitedWithCode(EACCES), "")
            << NameOf(files);
        EXPECT_TRUE(DirectoryEntries().empty());
    }
}

TEST_F(WaveFaults, TemporaryFileLivesBesideTheTarget) {
    // Only the target's own directory is writable, so the write can only
    // succeed when the temporary file is made there.
    std::filesystem::create_directory("sounds");
    EXPECT_EXIT(WriteWithoutWritePermission("sounds/Tone.Wav", "sounds"), testing::ExitedWithCode(0), "");
    EXPECT_EQ(DirectoryEntries("sounds"), std::vector<std::string>{"Tone.Wav"});
}

TEST_F(WaveFaults, NameTakenByADirectoryFailsWithoutLeftovers) {
    std::filesystem::create_directories("Tone.Wav/inside");
    EXPECT_EQ(WriteInstrumentWave(TestTone(330), "Tone.Wav"), 0);
    for (Files files : {Files::Unnamed, Files::Hidden}) {
        EXPECT_EXIT(WriteMaking(files, "Tone.Wav", WaveWriteStep::Place), testing::ExitedWithCode(EISDIR), "")
            << NameOf(files);
    }
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Tone.Wav"});
    EXPECT_EQ(DirectoryEntries("Tone.Wav"), std::vector<std::string>{"inside"});
}

TEST_F(WaveFaults, PlantedLinkIsReplacedNotFollowed) {
    std::filesystem::create_directory("elsewhere");
    WriteTextFile("elsewhere/victim", "must stay");
    const struct {
        const char* name;
        const char* target;
    } cases[] = {
        {"Existing.Wav", "elsewhere/victim"},
        {"Dangling.Wav", "elsewhere/created"},  // following it would create the target
    };
    for (Files files : {Files::Unnamed, Files::Hidden}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(NameOf(files));
            std::filesystem::remove(c.name);
            std::filesystem::create_symlink(c.target, c.name);
            EXPECT_EXIT(WriteMaking(files, c.name), testing::ExitedWithCode(0), "") << c.name;
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(c.name))) << c.name;
            EXPECT_EQ(std::filesystem::file_size(c.name), ToneFileSize) << c.name;
        }
    }
    EXPECT_EQ(DirectoryEntries("elsewhere"), std::vector<std::string>{"victim"});
    const std::vector<uint8_t> victim = ReadBytes("elsewhere/victim");
    EXPECT_EQ(std::string(victim.begin(), victim.end()), "must stay");
}

TEST_F(WaveFaults, PermissionsFollowTheUmask) {
    const mode_t previous = umask(0);
    for (Files files : {Files::Unnamed, Files::Hidden}) {
        for (mode_t mask : {mode_t{0000}, mode_t{0002}, mode_t{0022}, mode_t{0077}, mode_t{0277}}) {
            umask(mask);
            const std::string name = "Tone" + std::to_string(mask) + (files == Files::Hidden ? "h" : "") + ".Wav";
            EXPECT_EXIT(WriteMaking(files, name.c_str()), testing::ExitedWithCode(0), "") << name;
            struct stat status {};
            ASSERT_EQ(stat(name.c_str(), &status), 0) << name;
            EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << name << ": umask " << std::oct << mask;
        }
    }
    umask(previous);
}

TEST_F(WaveFaults, HiddenFilesOfDeadRunsGoThoseOfLiveOnesStay) {
    WriteTextFile(".Timbrola-deadrun1", "");
    WriteTextFile(".Timbrola-deadrun2", "half a file");
    WriteTextFile(".Timbrola-liverun1", "being written");
    std::filesystem::create_directory(".Timbrola-directory");
    ASSERT_EQ(mkfifo(".Timbrola-fifo", 0600), 0);
    WriteTextFile(".other", "not ours");
    // A running writer holds its file locked; this lock is as good as its.
    const int live = open(".Timbrola-liverun1", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    EXPECT_EQ(WriteInstrumentWave(TestTone(330), "Tone.Wav"), 1);
    close(live);

    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{".Timbrola-directory", ".Timbrola-fifo",
                                                            ".Timbrola-liverun1", ".other", "Tone.Wav"}));
}

}  // namespace
