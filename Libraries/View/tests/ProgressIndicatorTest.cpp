#include "ViewTestTools.h"

#include <Libraries/View/Widgets/ProgressIndicator.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <vector>

using Libraries::View::Widgets::ProgressIndicator;

namespace {

void advance(ProgressIndicator& indicator)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&indicator, "onTimerTimeout"));
}

/// The indicator drawn alone, without any background, into a transparent
/// image of its size.
QImage paintAlone(ProgressIndicator& indicator)
{
    QImage image(indicator.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    indicator.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

/// Distances from the widget's centre of every pixel with any ink.
std::vector<double> inkDistances(const QImage& image)
{
    std::vector<double> distances;
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                distances.push_back(std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()));
    return distances;
}

} // namespace

TEST(ProgressIndicator, FixedTwentyPixelsWithoutFocus)
{
    ProgressIndicator indicator(nullptr);
    EXPECT_EQ(indicator.sizeHint(), QSize(20, 20));
    EXPECT_EQ(indicator.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(indicator.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(indicator.focusPolicy(), Qt::NoFocus);
}

TEST(ProgressIndicator, StepsRoundTheRingAndRestartFromZero)
{
    ProgressIndicator indicator(nullptr);
    EXPECT_FALSE(indicator.isAnimated());
    indicator.startAnimation();
    EXPECT_TRUE(indicator.isAnimated());
    std::vector<int> steps { indicator.currentStep() };
    for (int i = 0; i < 12; ++i) {
        advance(indicator);
        steps.push_back(indicator.currentStep());
    }
    EXPECT_EQ(steps, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0 }));

    advance(indicator);
    advance(indicator);
    indicator.stopAnimation();
    EXPECT_FALSE(indicator.isAnimated());
    EXPECT_EQ(indicator.currentStep(), 2) << "stopping keeps the step";
    indicator.startAnimation();
    EXPECT_EQ(indicator.currentStep(), 0);

    // The timer turns it by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicator.currentStep() != 0; }, 5000));
}

TEST(ProgressIndicator, PaintsNothingWhenStoppedWhateverItsColour)
{
    ProgressIndicator indicator(nullptr);
    indicator.resize(20, 20);
    for (const QColor& color : { QColor(), QColor(Qt::white), QColor(Qt::red) }) {
        SCOPED_TRACE(color.name().toStdString());
        indicator.setColor(color);
        EXPECT_TRUE(inkDistances(paintAlone(indicator)).empty());
    }
    indicator.setColor(Qt::white);
    indicator.startAnimation();
    EXPECT_FALSE(inkDistances(paintAlone(indicator)).empty());
    indicator.stopAnimation();
    EXPECT_TRUE(inkDistances(paintAlone(indicator)).empty());
}

TEST(ProgressIndicator, BarsAreSizedFromTheSmallerSide)
{
    // At 20 x 20 the bars reach from 3 to 9 pixels from the centre, 2 wide;
    // in 7 x 40 the radius is 3: nothing reaches beyond it.
    const struct {
        QSize size;
        double nearest;
        double farthest;
    } cases[] = {
        { { 20, 20 }, 2.0, 10.0 },
        { { 7, 40 }, 0.0, 3.5 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.size.width());
        ProgressIndicator indicator(nullptr);
        indicator.resize(testCase.size);
        indicator.setColor(Qt::white);
        indicator.startAnimation();
        for (double distance : inkDistances(paintAlone(indicator))) {
            EXPECT_GE(distance, testCase.nearest);
            EXPECT_LE(distance, testCase.farthest);
        }
    }
}

TEST(ProgressIndicator, LooksLikeItsReference)
{
    // White on a dark tool bar, three steps into a turn: the opaque leading
    // bar points right and the others fade anticlockwise behind it.
    QWidget background;
    background.setAutoFillBackground(true);
    QPalette palette = background.palette();
    palette.setColor(QPalette::Window, QColor(64, 64, 64));
    background.setPalette(palette);
    background.resize(40, 40);
    auto* indicator = new ProgressIndicator(&background);
    indicator->setGeometry(0, 0, 40, 40);
    indicator->setColor(Qt::white);
    indicator->startAnimation();
    // The grab runs no event loop, so the timer cannot move it on.
    for (int i = 0; i < 3; ++i)
        advance(*indicator);
    const QString failure
        = ViewTestTools::compareWithReference(&background, QStringLiteral("ProgressIndicator"));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}
