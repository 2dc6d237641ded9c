/*
 * Checks at a scale factor of 1.5 that logos are drawn in device pixels while labels and panel
 * keep their logical sizes.
 */
#include <Splash/SplashWidget.h>

#include <gtest/gtest.h>

#include <QLabel>

#include <cmath>

namespace {

TEST(SplashWidgetHighDensity, LogosAreDrawnAtTheDevicePixelRatioInUnscaledLabels)
{
    Vistrel::View::Dialogs::SplashWidget panel(nullptr);
    panel.show();
    const qreal ratio = panel.devicePixelRatioF();
    // Stops here at any other ratio, since at 1.0 both sizes would be equal and the comparison
    // would show nothing.
    ASSERT_DOUBLE_EQ(ratio, 1.5) << "the program runs with QT_SCALE_FACTOR=1.5";
    for (const char* name : { "productName", "orvaneLogo", "copyrightsR" }) {
        SCOPED_TRACE(name);
        const auto* label = panel.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        const QSize logical = label->size();
        // An empty label would match an empty pixmap.
        ASSERT_FALSE(logical.isEmpty());
        const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(pixmap.size(),
            QSize(static_cast<int>(std::lround(logical.width() * ratio)),
                static_cast<int>(std::lround(logical.height() * ratio))));
    }
    EXPECT_EQ(panel.size(), QSize(660, 420));
}

} // namespace
