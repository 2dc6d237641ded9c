/*
 * Checks how icons and SVG files become pixmaps of a given height on a screen with two device
 * pixels per logical pixel. RecordingEngine stands behind a QIcon and notes the sizes asked of it,
 * while the other checks use SVG files from the resources.
 */
#include <Libraries/View/Helpers/IconPixmaps.h>

#include <gtest/gtest.h>

#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

using namespace Libraries::View::Helpers;

namespace {

const QString svgIcon = QStringLiteral(":/Libraries/View/Styles/Common/Images/IconInfo.svg");

/// A scalable icon, as SVG icons are: no sizes of its own, and a record of
/// the sizes it was asked for.
class RecordingEngine : public QIconEngine {
public:
    // The list is borrowed: it has to outlive the icon and all copies of the engine.
    explicit RecordingEngine(std::vector<QSize>* asked)
        : m_asked(asked)
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->fillRect(rect, Qt::red);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        m_asked->push_back(size);
        // Square artwork scaled into the box.
        const int side = std::min(size.width(), size.height());
        // A box of 4096 by 16 gives 16 by 16, so the height decides.
        return { side, side };
    }
    // Clones write to the same list, so no request is lost when QIcon detaches.
    QIconEngine* clone() const override { return new RecordingEngine(m_asked); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) const override { return {}; }

private:
    std::vector<QSize>* m_asked;
};

TEST(IconPixmapTest, ScalableIconsAreAskedForAWideBoxAtTheScreensDensity)
{
    QWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // The pixel counts below hold only at this density.
    ASSERT_EQ(widget.devicePixelRatio(), 2);

    std::vector<QSize> asked;
    // The icon takes ownership of the engine.
    const QIcon recording(new RecordingEngine(&asked));
    const QPixmap recorded = createIconPixmap(recording, 16, &widget);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), QSize(4096, 16));
    EXPECT_EQ(recorded.devicePixelRatio(), 2.0);

    const QPixmap pixmap = createIconPixmap(QIcon(svgIcon), 16, &widget);
    // 16 logical pixels times 2 give 32 device pixels.
    EXPECT_EQ(pixmap.height(), 32);
    EXPECT_EQ(pixmap.width(), 32);
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);

    const QPixmap withoutWidget = createIconPixmap(QIcon(svgIcon), 16, nullptr);
    // Without a widget the same density is used.
    EXPECT_EQ(withoutWidget.height(), 32);
    EXPECT_EQ(withoutWidget.devicePixelRatio(), 2.0);
}

TEST(IconPixmapTest, SvgFilesTakeTheHeightOfTheirViewBox)
{
    QWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const QPixmap fromViewBox = createSvgPixmap(
        QStringLiteral(":/Libraries/View/Styles/Common/Images/SplitterHandle-Vertical-Up.svg"),
        &widget);
    EXPECT_EQ(fromViewBox.height(), 16);
    EXPECT_EQ(fromViewBox.width(), 32);
    // A missing file gives a null pixmap even when a height is passed.
    const QPixmap missing = createSvgPixmap(QStringLiteral(":/nope.svg"), &widget, 24);
    EXPECT_TRUE(missing.isNull());

    // The square icon is limited by the smaller side: 40 by 20 leaves 20 by 20.
    EXPECT_EQ(getScaledIconSize(QIcon(svgIcon), QSize(40, 20)), QSize(20, 20));
}

} // namespace
