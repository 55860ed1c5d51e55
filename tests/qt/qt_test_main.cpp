// The main of the Qt tests: the Qt platform TIMBROLA_TEST_PLATFORM names
// (offscreen, or xcb on the X server of DISPLAY), a fresh private runtime
// directory, one QApplication for the whole run, and the audio device as a
// file (SDL's disk driver) so that playback can be read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "tests/qt/offscreen_session.h"
#include "tests/support/scratch_directory.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const ScratchDirectory sessionDirectory(ScratchDirectory::Use::Aside);  // 0700, as a runtime directory must be
    const std::filesystem::path& session = sessionDirectory.Path();
    setenv("QT_QPA_PLATFORM", TIMBROLA_TEST_PLATFORM, 1);
    setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", DiskAudioFile(session).c_str(), 1);
    // libcanberra finds no card: event sounds take the program's own path, to the disk file.
    setenv("CANBERRA_DRIVER", "alsa", 1);
    setenv("CANBERRA_DEVICE", "hw:99", 1);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
