// The real application on the Qt front end on a real X server (run by
// with_desktop.sh): the frame that says "Preparing Data..." and the
// hourglass are on the X server's screen while the preparation pass blocks
// the event loop, and a click the user makes meanwhile on a greyed button
// presses nothing. The screen and the cursor are read back from the server
// over a connection of the test's own; input comes through the server too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/winapi.h"
#include "tests/qt/dialog_run.h"
#include "tests/qt/widgets_at_hand.h"
#include "tests/qt/x_server_view.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

using Step = ScriptedFrontEnd::Step;
using platform::CursorShape;

const QString Caption = QStringLiteral("Timbrola");

QWidget* Dialog() {
    return VisibleDialog(Caption);
}

QRect StatusArea() {
    const QLabel* status = StatusText(Dialog());
    return {status->mapToGlobal(QPoint(0, 0)), status->size()};
}

QPoint ButtonMiddle(const char* name) {
    const QPushButton* button = ButtonNamed(Dialog(), QString::fromLatin1(name));
    return button->mapToGlobal(button->rect().center());
}

TEST(ApplicationOnX11, PreparingDataAndTheHourglassAreOnTheScreenWhileThePassBlocksTheLoop) {
    ScratchDirectory directory;
    const XServerView server;
    ASSERT_TRUE(server.Open());
    struct {
        QImage statusOnScreen, statusDrawn;
        XServerView::CursorImage hourglass, arrowAfterPass;
    } during;
    auto observe = [&](ScriptedFrontEnd& scripted) {
        scripted.afterCursorChange = [&](CursorShape shape, bool visible) {
            if (!visible) return;
            if (shape == CursorShape::Wait && during.hourglass.empty()) {
                during.statusOnScreen = server.Screen(StatusArea());
                during.statusDrawn = DrawnNow(StatusText(Dialog()));
                during.hourglass = server.CursorAt(ButtonMiddle("Oboe"));
            }
            if (shape == CursorShape::Arrow && !during.hourglass.empty())
                during.arrowAfterPass = server.CursorAt(ButtonMiddle("Oboe"));
        };
    };
    const int result = RunApplication(
        {Step{"ready on the screen",
              [&] { return StatusText(Dialog())->text() == QStringLiteral(" ") && Blank(server.Screen(StatusArea())); },
              [] {}},
         AtNextWait("close box", [] { Dialog()->close(); })},
        observe);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(Blank(during.statusOnScreen));
    EXPECT_EQ(during.statusOnScreen, during.statusDrawn);  // "Preparing Data...", as Qt draws it
    ASSERT_FALSE(during.hourglass.empty());
    ASSERT_FALSE(during.arrowAfterPass.empty());
    EXPECT_NE(during.hourglass, during.arrowAfterPass);
}

TEST(ApplicationOnX11, AClickOnAGreyedButtonWhileThePassBlocksTheLoopPressesNothing) {
    ScratchDirectory directory;
    auto clickDuringThePass = [](ScriptedFrontEnd& scripted) {
        scripted.afterCursorChange = [clicked = false](CursorShape shape, bool visible) mutable {
            if (shape != CursorShape::Wait || !visible || clicked) return;
            clicked = true;
            // Done by the server before xdotool returns: the click on greyed Oboe, then two Tabs typed ahead.
            const QPoint oboe = ButtonMiddle("Oboe");
            RunCommand({"xdotool", "mousemove", std::to_string(oboe.x()), std::to_string(oboe.y()), "click", "1", "key",
                        "Tab", "Tab"});
        };
    };
    QPushButton* clarinet = nullptr;
    const int result = RunApplication({Step{"the keys typed ahead handled",
                                            [&] {
                                                clarinet = ButtonNamed(Dialog(), QStringLiteral("Clarinet"));
                                                return clarinet && QApplication::focusWidget() == clarinet;
                                            },
                                            // From Trumpet, where the pass put the focus: had the click pressed Oboe,
                                            // the Tabs would have gone on from there to Trumpet.
                                            [] {}},
                                       AtNextWait("close box", [] { Dialog()->close(); })},
                                      clickDuringThePass);
    EXPECT_EQ(result, 0);
}

}  // namespace
