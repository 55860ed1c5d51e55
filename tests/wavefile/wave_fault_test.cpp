// The WAVE writer under real faults: a file-size limit, a directory it may not
// write, a name taken by a directory, a link planted under the name, and the
// permissions of the finished file under different umasks.
#include <grp.h>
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
};

std::size_t OpenDescriptorCount() {
    return DirectoryEntries("/proc/self/fd").size();
}

// What a write past the file-size limit does to the writing process.
enum class PastTheLimit { WriteFails, ProcessIsKilled };

// The statements below are for the child of EXPECT_EXIT: they change the
// process for good and exit with the writer's result, ChildSetupFailed, or 2
// when the call left a descriptor open.

// Writes the test tone to name with files limited to limit bytes; SIGXFSZ,
// ignored, makes writes past the limit fail, at its default it kills.
[[noreturn]] void WriteUnderFileSizeLimit(rlim_t limit, const char* name = "Tone.Wav",
                                          PastTheLimit past = PastTheLimit::WriteFails) {
    const rlimit fileSize{limit, limit};
    if (past == PastTheLimit::WriteFails && std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) ExitWith(ChildSetupFailed);
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ExitWith(ChildSetupFailed);
    const std::size_t descriptors = OpenDescriptorCount();
    const int result = WriteInstrumentWave(TestTone(330), name);
    ExitWith(OpenDescriptorCount() == descriptors ? result : 2);
}

// Writes the test tone to name without permission to create files in the
// working directory: as root it drops to an unprivileged user, since root
// ignores permissions; otherwise it removes its own write permission. The
// directory listed in writable stays writable.
[[noreturn]] void WriteWithoutWritePermission(const char* name, const char* writable = nullptr) {
    const bool root = geteuid() == 0;
    std::filesystem::permissions(".", root ? std::filesystem::perms(0755) : std::filesystem::perms(0555));
    if (root && writable && chown(writable, NobodyId, NobodyId) != 0) ExitWith(ChildSetupFailed);
    if (root && (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
        ExitWith(ChildSetupFailed);
    ExitWith(WriteInstrumentWave(TestTone(330), name));
}

TEST_F(WaveFaults, FileSizeLimitFailsTheWriteAndLeavesNothing) {
    // Nothing fits, part of the header, the header alone, all but one sample.
    for (rlim_t limit : {rlim_t{0}, rlim_t{20}, rlim_t{44}, ToneFileSize - 1}) {
        EXPECT_EXIT(WriteUnderFileSizeLimit(limit), testing::ExitedWithCode(0), "") << "limit " << limit;
        EXPECT_TRUE(DirectoryEntries().empty()) << "limit " << limit;
    }
    EXPECT_EXIT(WriteUnderFileSizeLimit(ToneFileSize), testing::ExitedWithCode(1), "")
        << "a file of exactly the limit fits";
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Tone.Wav"});
}

TEST_F(WaveFaults, FailedWriteKeepsAnExistingFileIntact) {
    WriteTextFile("Tone.Wav", "earlier content");
    EXPECT_EXIT(WriteUnderFileSizeLimit(100), testing::ExitedWithCode(0), "");
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Tone.Wav"});
    const std::vector<uint8_t> bytes = ReadBytes("Tone.Wav");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier content");
}

TEST_F(WaveFaults, KillInMidWriteLeavesNoPartialFileUnderTheName) {
    // SIGXFSZ at its default kills the child at the first write past the
    // limit, inside the sample write; only the temporary file can remain.
    WriteTextFile("Old.Wav", "earlier content");
    for (const char* name : {"New.Wav", "Old.Wav"}) {
        EXPECT_EXIT(WriteUnderFileSizeLimit(100, name, PastTheLimit::ProcessIsKilled), testing::KilledBySignal(SIGXFSZ),
                    "")
            << name;
    }
    for (const std::string& entry : DirectoryEntries()) {
        if (entry != "Old.Wav") {
            EXPECT_EQ(entry.front(), '.') << "only hidden temporary files may remain: " << entry;
        }
    }
    const std::vector<uint8_t> bytes = ReadBytes("Old.Wav");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier content");
}

TEST_F(WaveFaults, UnwritableDirectoryFails) {
    EXPECT_EXIT(WriteWithoutWritePermission("Tone.Wav"), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(DirectoryEntries().empty());
}

TEST_F(WaveFaults, TemporaryFileLivesBesideTheTarget) {
    // Only the target's own directory is writable, so the write can only
    // succeed when the temporary file is made there.
    std::filesystem::create_directory("sounds");
    EXPECT_EXIT(WriteWithoutWritePermission("sounds/Tone.Wav", "sounds"), testing::ExitedWithCode(1), "");
    EXPECT_EQ(DirectoryEntries("sounds"), std::vector<std::string>{"Tone.Wav"});
}

TEST_F(WaveFaults, NameTakenByADirectoryFailsWithoutLeftovers) {
    std::filesystem::create_directories("Tone.Wav/inside");
    EXPECT_EQ(WriteInstrumentWave(TestTone(330), "Tone.Wav"), 0);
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
    for (const auto& c : cases) {
        std::filesystem::create_symlink(c.target, c.name);
        ASSERT_EQ(WriteInstrumentWave(TestTone(330), c.name), 1) << c.name;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(c.name))) << c.name;
        EXPECT_EQ(std::filesystem::file_size(c.name), ToneFileSize) << c.name;
    }
    EXPECT_EQ(DirectoryEntries("elsewhere"), std::vector<std::string>{"victim"});
    const std::vector<uint8_t> victim = ReadBytes("elsewhere/victim");
    EXPECT_EQ(std::string(victim.begin(), victim.end()), "must stay");
}

TEST_F(WaveFaults, PermissionsFollowTheUmask) {
    const mode_t previous = umask(0);
    for (mode_t mask : {mode_t{0000}, mode_t{0002}, mode_t{0022}, mode_t{0077}, mode_t{0277}}) {
        umask(mask);
        const std::string name = "Tone" + std::to_string(mask) + ".Wav";
        ASSERT_EQ(WriteInstrumentWave(TestTone(330), name.c_str()), 1) << name;
        struct stat status {};
        ASSERT_EQ(stat(name.c_str(), &status), 0) << name;
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << "umask " << std::oct << mask;
    }
    umask(previous);
}

}  // namespace
