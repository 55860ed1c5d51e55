// The window icon the program gives its windows: the sizes a frame or a
// task list shows, each with exactly the pixels of its PNG file, though the
// program carries them as pixels made at build time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include "platform/qt/application_identity.h"

namespace {

TEST(WindowIcon, HasTheSmallSizesEachWithThePixelsOfItsPicture) {
    platform::IdentifyApplication();
    const QIcon icon = QApplication::windowIcon();
    const QList<int> sizes = {16, 22, 24, 32, 48, 64};
    QList<QSize> expected;
    for (const int size : sizes)
        expected.push_back(QSize(size, size));
    EXPECT_EQ(icon.availableSizes(), expected);
    for (const int size : sizes) {
        const QImage picture = QImage(QStringLiteral(TIMBROLA_ICON_FOLDER "/timbrola-%1.png").arg(size), "png")
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(picture.isNull()) << size;
        const QImage shown =
            icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(shown == picture) << "the " << size << " by " << size << " icon differs from its picture";
    }
}

}  // namespace
