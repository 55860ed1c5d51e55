// The program started with standard input, output and error closed, on an X
// server, with Qt's platform messages switched on: had the X connection
// taken one of those numbers, the messages would go into it and break it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;

std::string Descriptor(pid_t pid, int descriptor) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(descriptor), error).string();
}

TEST(ClosedStandardStreams, EachIsDevNullBeforeTheProgramOpensAnything) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under tests/qt/with_desktop.sh)";
    const ScratchDirectory work(ScratchDirectory::Use::Aside);
    ChildSetup setup;
    setup.directory = work.Path();
    setup.environment = EnvironmentWith({"QT_QPA_PLATFORM=xcb", "QT_LOGGING_RULES=qt.qpa.*=true"}, {"WAYLAND_DISPLAY"});
    ChildProcess program({"sh", "-c", "exec \"$0\" <&- >&- 2>&-", TIMBROLA_PROGRAM}, setup);
    ASSERT_TRUE(program.Running());
    // The dialog is up once the preparation pass has written the three files.
    ASSERT_TRUE(WaitUntil([&] {
        return fs::exists(work / "Trumpet.Wav") && fs::exists(work / "Oboe.Wav") && fs::exists(work / "Clarinet.Wav");
    }));
    for (int stream = 0; stream <= 2; ++stream)
        EXPECT_EQ(Descriptor(program.Pid(), stream), "/dev/null") << "descriptor " << stream;
    EXPECT_EQ(kill(program.Pid(), 0), 0) << "its X connection still stands";
    EXPECT_EQ(program.Stop(SIGTERM).signal, SIGTERM);
}

}  // namespace
