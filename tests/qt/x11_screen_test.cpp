// The real application on the Qt front end on a real X server (run by
// with_desktop.sh): the frame that says "Preparing Data..." and the
// hourglass are on the X server's screen while the preparation pass blocks
// the event loop. The screen and the cursor are read back from the server
// over a connection of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "platform/resources.h"
#include "platform/winapi.h"
#include "tests/qt/dialog_run.h"
#include "tests/qt/widgets_at_hand.h"
#include "tests/qt/x_server_view.h"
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
    const int result = RunScripted(
        {Step{"ready on the screen",
              [&] { return StatusText(Dialog())->text() == QStringLiteral(" ") && Blank(server.Screen(StatusArea())); },
              [] {}},
         AtNextWait("close box", [] { Dialog()->close(); })},
        observe, [] {
            ModuleInstance instance{&ApplicationResources};
            char commandLine[] = "";
            return WinMain(&instance, nullptr, commandLine, SW_SHOWNORMAL);
        });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(Blank(during.statusOnScreen));
    EXPECT_EQ(during.statusOnScreen, during.statusDrawn);  // "Preparing Data...", as Qt draws it
    ASSERT_FALSE(during.hourglass.empty());
    ASSERT_FALSE(during.arrowAfterPass.empty());
    EXPECT_NE(during.hourglass, during.arrowAfterPass);
}

}  // namespace
