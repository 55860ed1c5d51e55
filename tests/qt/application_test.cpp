// The real application (WinMain and its dialog procedure) on the Qt front
// end, offscreen, with real Qt input, in a scratch directory; the audio
// device is SDL's disk driver, so what a click plays can be read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/winapi.h"
#include "tests/qt/dialog_run.h"
#include "tests/qt/offscreen_session.h"
#include "tests/qt/widgets_at_hand.h"
#include "tests/support/scratch_directory.h"

namespace {

using Step = ScriptedFrontEnd::Step;
using platform::CursorShape;

// The title by which Dialog() finds the application's window among those on the screen.
const QString Caption = QStringLiteral("Timbrola");
const char* const Instruments[] = {"Trumpet", "Oboe", "Clarinet"};

// Looked up afresh on each call, so no step holds a widget pointer from one wait to the next. The
// last check of the test counts on null once the window is gone.
QWidget* Dialog() {
    return VisibleDialog(Caption);
}
QPushButton* Button(const char* name) {
    return ButtonNamed(Dialog(), QString::fromLatin1(name));
}

// A button that is not found counts as not enabled; the pointer is tested first, so isEnabled is
// not called through null.
bool AllEnabled() {
    return std::all_of(std::begin(Instruments), std::end(Instruments), [](const char* name) {
        QPushButton* button = Button(name);
        return button && button->isEnabled();
    });
}

// Qt gives null while no override cursor is set. BitmapCursor stands for that case, so a
// comparison with the arrow or the hourglass fails as an expectation instead of crashing.
Qt::CursorShape OverrideShape() {
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::BitmapCursor;
}

// The samples of a WAVE file as written by the application: after the 44-byte header.
std::vector<unsigned char> Samples(const std::filesystem::path& file) {
    std::vector<unsigned char> bytes = ReadBytes(file);
    // A file still shorter than its header yields no samples, which Holds takes as "not found". A
    // file of 144 bytes yields its last 100.
    if (bytes.size() < 44) return {};
    return {bytes.begin() + 44, bytes.end()};
}

// Whether whole holds part anywhere (a device may put silence before a sound).
bool Holds(const std::vector<unsigned char>& whole, const std::vector<unsigned char>& part) {
    // std::search finds an empty sequence at the very start, so without the first test a missing
    // or empty sound file would count as played as soon as the device had written a byte.
    return !part.empty() && std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

TEST(ApplicationOnQt, FirstRunPreparesUnderTheHourglassThenEachClickPlaysItsFile) {
    ScratchDirectory directory;
    // The hook only records here, and the expectations follow after the run. Each member starts
    // with a value that fails its check, so a hook that is never called fails the test too.
    struct AtHourglass {
        bool seen = false;
        bool statusOnScreen = false;
        bool filesMissing = false;
        bool buttonsDisabled = false;
        Qt::CursorShape shape = Qt::BitmapCursor;
    } atHourglass;
    bool filesAtArrow = false;
    // RunScripted calls this before it installs the front end, so the hook is in place for the
    // first cursor change. It refers to locals of the test, which outlive the run.
    auto observe = [&](ScriptedFrontEnd& scripted) {
        scripted.afterCursorChange = [&](CursorShape shape, bool visible) {
            // Only the first visible hourglass is recorded: that is the one moment at which no
            // file may exist yet.
            if (shape == CursorShape::Wait && visible && !atHourglass.seen) {
                // The preparation pass starts: the loop is blocked from here on.
                atHourglass.seen = true;
                atHourglass.shape = OverrideShape();
                QLabel* status = StatusText(Dialog());
                const QImage shown = OnScreen(status);
                // A label can hold its new text before it is painted. So the pixels on the screen
                // must also be non-blank and equal to a fresh drawing of the label.
                atHourglass.statusOnScreen =
                    status->text() == QStringLiteral("Preparing Data...") && !Blank(shown) && shown == DrawnNow(status);
                atHourglass.filesMissing =
                    std::none_of(std::begin(Instruments), std::end(Instruments),
                                 [](const char* name) { return std::filesystem::exists(std::string(name) + ".Wav"); });
                atHourglass.buttonsDisabled = std::none_of(std::begin(Instruments), std::end(Instruments),
                                                           [](const char* name) { return Button(name)->isEnabled(); });
            }
            // An arrow set before the hourglass says nothing about the files. After it, each arrow
            // overwrites the result, so the last one counts.
            if (shape == CursorShape::Arrow && atHourglass.seen) {
                filesAtArrow = std::all_of(std::begin(Instruments), std::end(Instruments), [](const char* name) {
                    return std::filesystem::exists(std::string(name) + ".Wav");
                });
            }
        };
    };
    std::vector<unsigned char> playedBeforeEscape;
    QImage trumpetFocused;
    const int result = RunApplication(
        {Step{"three enabled buttons", AllEnabled,
              [&] {
                  EXPECT_EQ(StatusText(Dialog())->text(), QStringLiteral(" "));
                  EXPECT_EQ(QApplication::focusWidget(), Button("Trumpet"));
                  // Kept while Trumpet has the focus, to be compared with its picture after the
                  // focus has moved to Oboe.
                  trumpetFocused = DrawnNow(Button("Trumpet"));
                  EXPECT_EQ(OverrideShape(), Qt::ArrowCursor);
                  // Read just before the key is typed, so that the next step can tell whether
                  // Escape made any sound.
                  playedBeforeEscape = ReadBytes(DiskAudioFile());
                  TypeInto(Dialog(), Qt::Key_Escape);
              }},
         AtNextWait("after Escape",
                    [&] {
                        // Escape must neither close the dialog nor play anything; only then does
                        // the first click follow.
                        EXPECT_NE(Dialog(), nullptr);
                        EXPECT_EQ(ReadBytes(DiskAudioFile()), playedBeforeEscape);
                        ClickOn(Button("Oboe"));
                    }),
         Step{"Oboe played", [] { return Holds(ReadBytes(DiskAudioFile()), Samples("Oboe.Wav")); },
              [&] {
                  EXPECT_EQ(QApplication::focusWidget(), Button("Oboe"));
                  // Trumpet showed the focus cue before any key was typed; now it has none.
                  EXPECT_NE(DrawnNow(Button("Trumpet")), trumpetFocused);
                  // Tab takes the focus from Oboe to Clarinet and Space presses it, so the next
                  // step waits for Clarinet's samples.
                  TypeInto(Dialog(), Qt::Key_Tab);
                  TypeInto(Dialog(), Qt::Key_Space);
              }},
         Step{"Clarinet played", [] { return Holds(ReadBytes(DiskAudioFile()), Samples("Clarinet.Wav")); },
              [] { EXPECT_EQ(QApplication::focusWidget(), Button("Clarinet")); }},
         AtNextWait("close box", [] { Dialog()->close(); })},
        observe);
    EXPECT_EQ(result, 0);  // WinMain's result, the program's exit status
    EXPECT_TRUE(atHourglass.seen);
    EXPECT_EQ(atHourglass.shape, Qt::WaitCursor);
    EXPECT_TRUE(atHourglass.statusOnScreen);
    EXPECT_TRUE(atHourglass.filesMissing);
    EXPECT_TRUE(atHourglass.buttonsDisabled);
    EXPECT_TRUE(filesAtArrow);
    // WinMain has returned, and its window must have gone with it.
    EXPECT_EQ(Dialog(), nullptr);
}

}  // namespace
