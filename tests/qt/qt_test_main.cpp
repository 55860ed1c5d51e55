// The main of the Qt tests: the Qt platform TIMBROLA_TEST_PLATFORM names
// (offscreen, or xcb on the X server of DISPLAY), a fresh private runtime
// directory, one QApplication for the whole run, and the audio device as a
// file (SDL's disk driver) so that playback can be read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/qt/offscreen_session.h"

namespace {

std::filesystem::path MakePrivateDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "timbrola-qt-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    chmod(pattern.c_str(), 0700);
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::filesystem::path session = MakePrivateDirectory();
    setenv("QT_QPA_PLATFORM", TIMBROLA_TEST_PLATFORM, 1);
    setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", DiskAudioFile(session).c_str(), 1);
    int status = 0;
    {
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        status = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(session, ignored);
    return status;
}
