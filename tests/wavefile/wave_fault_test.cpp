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
#include <functional>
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

// In a child limited to files of limit bytes, with SIGXFSZ ignored so that
// writes past the limit fail instead of killing it: the writer's result, or
// ChildSetupFailed, or 2 when the call left a descriptor open.
int WriteUnderFileSizeLimit(rlim_t limit) {
    return RunInChild([limit] {
        const rlimit fileSize{limit, limit};
        if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
            return ChildSetupFailed;
        const std::size_t descriptors = OpenDescriptorCount();
        const int result = WriteInstrumentWave(TestTone(330), "Tone.Wav");
        return OpenDescriptorCount() == descriptors ? result : 2;
    });
}

// Runs body in a child that may not create files in the working directory:
// as root it drops to an unprivileged user, since root ignores permissions;
// otherwise it removes its own write permission. Directories listed in
// writable stay writable for that child.
int RunWithoutWritePermission(const std::vector<std::string>& writable, const std::function<int()>& body) {
    const bool root = geteuid() == 0;
    std::filesystem::permissions(".", root ? std::filesystem::perms(0755) : std::filesystem::perms(0555));
    for (const std::string& directory : writable) {
        if (root && chown(directory.c_str(), NobodyId, NobodyId) != 0) return ChildSetupFailed;
    }
    return RunInChild([&] {
        if (root && (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
            return ChildSetupFailed;
        return body();
    });
}

TEST_F(WaveFaults, FileSizeLimitFailsTheWriteAndLeavesNothing) {
    // Nothing fits, part of the header, the header alone, all but one sample.
    for (rlim_t limit : {rlim_t{0}, rlim_t{20}, rlim_t{44}, ToneFileSize - 1}) {
        EXPECT_EQ(WriteUnderFileSizeLimit(limit), 0) << "limit " << limit;
        EXPECT_TRUE(DirectoryEntries().empty()) << "limit " << limit;
    }
    EXPECT_EQ(WriteUnderFileSizeLimit(ToneFileSize), 1) << "a file of exactly the limit fits";
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Tone.Wav"});
}

TEST_F(WaveFaults, FailedWriteKeepsAnExistingFileIntact) {
    WriteTextFile("Tone.Wav", "earlier content");
    EXPECT_EQ(WriteUnderFileSizeLimit(100), 0);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Tone.Wav"});
    const std::vector<uint8_t> bytes = ReadBytes("Tone.Wav");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier content");
}

TEST_F(WaveFaults, KillInMidWriteLeavesNoPartialFileUnderTheName) {
    // SIGXFSZ at its default kills the child at the first write past the
    // limit, inside the sample write; only the temporary file can remain.
    WriteTextFile("Old.Wav", "earlier content");
    for (const char* name : {"New.Wav", "Old.Wav"}) {
        const int result = RunInChild([name] {
            const rlimit fileSize{100, 100};
            if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return ChildSetupFailed;
            return WriteInstrumentWave(TestTone(330), name);
        });
        EXPECT_EQ(result, -1) << name << ": the child was to be killed by SIGXFSZ";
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
    const int result = RunWithoutWritePermission({}, [] { return WriteInstrumentWave(TestTone(330), "Tone.Wav"); });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(DirectoryEntries().empty());
}

TEST_F(WaveFaults, TemporaryFileLivesBesideTheTarget) {
    // Only the target's own directory is writable, so the write can only
    // succeed when the temporary file is made there.
    std::filesystem::create_directory("sounds");
    const int result =
        RunWithoutWritePermission({"sounds"}, [] { return WriteInstrumentWave(TestTone(330), "sounds/Tone.Wav"); });
    EXPECT_EQ(result, 1);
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
