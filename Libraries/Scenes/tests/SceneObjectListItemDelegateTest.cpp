/*
 * Checks the sizes and the painting of the delegate that draws scene objects as thumbnail tiles.
 * Sizes are compared as numbers; painting goes into small images whose pixels are then read back.
 * drawThumbnail is first tested alone for fitting and dimming, then paint is run with a real list
 * and adapter to see the frame colour change for hidden objects. Painters live in inner scopes, so
 * that drawing has ended before pixels are read.
 */
#include <Libraries/Scenes/ObjectListViews/SceneObjectListAdapter.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListItemDelegate.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/SceneObject.h>

#include "SceneObjectTestTools.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

using namespace SceneObjectTestTools;
using Libraries::Scenes::ObjectListViews::SceneObjectListAdapter;
using Libraries::Scenes::ObjectListViews::SceneObjectListItemDelegate;

namespace {

// fontMetrics is a field of its own that does not follow font, so both are set; otherwise text
// heights could belong to another font.
QStyleOptionViewItem tileOption(const QRect& rect, const QFont& font = QApplication::font())
{
    QStyleOptionViewItem option;
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    option.rect = rect;
    option.palette = QApplication::palette();
    return option;
}

// A new pixmap has undefined content until it is filled.
QPixmap filled(int width, int height, const QColor& color)
{
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

// Allows a small difference in each channel for rounding while blending, and ignores alpha.
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

/// The bounding box of the pixels of that colour.
QRect extentOf(const QImage& image, const QColor& color)
{
    // Starts as a null rectangle. Uniting with it gives the other rectangle unchanged, so the
    // first match starts the box, and no match leaves it null.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), color))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(SceneObjectListItemDelegate, MarginsFollowFivePercentOfTheWidthWithinSevenToTwelve)
{
    SceneObjectListItemDelegate delegate(nullptr);
    EXPECT_EQ(delegate.getThumbnailSize(), QSize(178, 178));
    EXPECT_EQ(delegate.getMargin(), 9);
    EXPECT_TRUE(delegate.getDimHiddenObjects());
    // Five percent of 190 is 9.5, rounded to 10, and 178 gives 8.9 and so 9. For 100 the 5 is
    // raised to 7, and for 256 the 12.8 is held at 12. The 40 x 300 case stays at 7, which shows
    // that the height has no part in it.
    const struct {
        QSize size;
        int margin;
    } cases[] = { { { 100, 100 }, 7 }, { { 256, 256 }, 12 }, { { 178, 178 }, 9 },
        { { 190, 120 }, 10 }, { { 40, 300 }, 7 }, { { 1000, 10 }, 12 } };
    for (const auto& c : cases) {
        delegate.setThumbnailSize(c.size.width(), c.size.height());
        EXPECT_EQ(delegate.getThumbnailSize(), c.size);
        EXPECT_EQ(delegate.getMargin(), c.margin) << c.size.width();
    }
}

TEST(SceneObjectListItemDelegate, TilesHoldThumbnailMarginsAndOneLineOfText)
{
    SceneObjectListItemDelegate delegate(nullptr);
    const QStyleOptionViewItem option = tileOption({});
    // Taken from the font in use, since the line height differs between systems.
    const int line = option.fontMetrics.height();
    // With lines 16 pixels high the default tile is 195 x 214.
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(195, line + 198));
    delegate.setThumbnailSize(100, 60);
    // Both expected sizes fit one pattern: width plus twice the margin less 1, here 100 + 14 - 1 =
    // 113, and height plus margin plus 11 plus the text line, here 60 + 7 + 11 = 78 plus the line.
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(113, line + 78));
}

TEST(SceneObjectListItemDelegate, ThumbnailsAreFittedIntoTheMiddleWithTheirProportions)
{
    // A 100 x 200 pixmap in a square of 172 is scaled to 86 x 172 and moved right by (172 - 86) /
    // 2 = 43, on top of the square's own offset of 3.
    const struct {
        const char* title;
        QSize pixmap;
        QRect target;
        QRect drawn;
    } cases[] = {
        { "portrait", { 100, 200 }, { 3, 3, 172, 172 }, { 3 + 43, 3, 86, 172 } },
        { "landscape", { 200, 100 }, { 3, 3, 172, 172 }, { 3, 3 + 43, 172, 86 } },
        { "square into a wide rectangle", { 50, 50 }, { 0, 0, 120, 60 }, { 30, 0, 60, 60 } },
        // 7 / 3 x 2 is 4.67: rounded to 5, centred with (7 - 5) / 2.
        { "rounded width", { 2, 3 }, { 0, 0, 9, 7 }, { 2, 0, 5, 7 } },
        { "same proportions", { 30, 20 }, { 5, 5, 60, 40 }, { 5, 5, 60, 40 } },
    };
    const QColor background(Qt::white);
    const QColor red(255, 0, 0);
    for (const auto& c : cases) {
        // Larger than the targets in the table, so drawing outside a target would widen the
        // measured box.
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(background);
        const QPixmap pixmap = filled(c.pixmap.width(), c.pixmap.height(), red);
        {
            QPainter painter(&image);
            SceneObjectListItemDelegate::drawThumbnail(&painter, c.target, false, &pixmap);
        }
        EXPECT_EQ(extentOf(image, red), c.drawn) << c.title;
    }
}

TEST(SceneObjectListItemDelegate, DimmedThumbnailsAreOverlaidAndEmptyOnesNotDrawn)
{
    // Overlay multiplies only over a ground darker than half. Over 64 full red gives 2 x 255 x 64
    // / 255 = 128, while over white the dimming could not be seen.
    const QColor dark(64, 64, 64);
    const struct {
        const char* title;
        QPixmap pixmap;
        bool dimmed;
        QColor centre;
    } cases[] = {
        { "plain", filled(10, 10, Qt::red), false, QColor(255, 0, 0) },
        // Overlay over a dark ground: twice the product of the colours.
        { "dimmed", filled(10, 10, Qt::red), true, QColor(128, 0, 0) },
        { "empty", QPixmap(), false, dark },
        { "no width", QPixmap(0, 10), false, dark },
    };
    for (const auto& c : cases) {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(dark);
        {
            QPainter painter(&image);
            SceneObjectListItemDelegate::drawThumbnail(&painter, image.rect(), c.dimmed, &c.pixmap);
            // The blend mode must be back to normal, or whatever the caller paints next would be
            // overlaid too.
            EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver) << c.title;
        }
        EXPECT_TRUE(near(image.pixelColor(10, 10), c.centre, 2))
            << c.title << ": " << image.pixelColor(10, 10).name().toStdString();
    }
    QImage image(20, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    // A null pixmap has to be accepted even with dimming on; the check is that the call returns,
    // so the image is not looked at.
    SceneObjectListItemDelegate::drawThumbnail(&painter, image.rect(), true, nullptr);
}

TEST(SceneObjectListItemDelegate, HiddenObjectsAreDimmedOnlyWhileDimmingIsOn)
{
    const auto shown = std::make_shared<MIRAVEL::mview::SceneObject>();
    const auto hidden = std::make_shared<MIRAVEL::mview::SceneObject>();
    // Gives the list three rows: visible, hidden and without a scene object. The case table refers
    // to them as 0, 1 and 2.
    hidden->visible = false;
    SceneObjectList list;
    for (const auto& sceneObject :
        { shown, hidden, std::shared_ptr<MIRAVEL::mview::SceneObject>() }) {
        auto descriptor = object(L"o");
        descriptor->sceneObject = sceneObject;
        list.addObject(descriptor);
    }
    SceneObjectListAdapter adapter(&list);
    SceneObjectListItemDelegate delegate(nullptr);
    // Five percent of 40 is 2, so the margin is raised to 7 and the thumbnail square covers pixels
    // 7 to 46.
    delegate.setThumbnailSize(40, 40);

    const QPalette palette = QApplication::palette();
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor shadow = palette.color(QPalette::Shadow);
    // If the palette gave both roles similar colours, the frame checks below could not tell them
    // apart.
    ASSERT_FALSE(near(highlight, shadow));
    const struct {
        int row;
        bool dim;
        QColor frame;
    } cases[] = {
        { 0, true, highlight },
        { 1, true, shadow },
        { 2, true, shadow }, // no scene object: nothing says it is visible
        { 1, false, highlight },
        { 2, false, highlight },
    };
    for (const auto& c : cases) {
        delegate.setDimHiddenObjects(c.dim);
        QImage tile(80, 90, QImage::Format_ARGB32);
        tile.fill(Qt::white);
        {
            QPainter painter(&tile);
            delegate.paint(&painter, tileOption(tile.rect()), adapter.index(c.row));
        }
        // The 3-pixel frame lies inside the thumbnail square, 7 in.
        for (const QPoint inFrame : { QPoint(7, 20), QPoint(9, 20), QPoint(46, 20), QPoint(20, 7) })
            EXPECT_TRUE(near(tile.pixelColor(inFrame), c.frame))
                << c.row << (c.dim ? " dimmed " : " plain ") << inFrame.x() << "," << inFrame.y()
                << ": " << tile.pixelColor(inFrame).name().toStdString();
        // Pixel 6 lies just outside the frame and pixel 10 just inside its three pixels 7 to 9, so
        // both must still have the white of the tile.
        EXPECT_TRUE(near(tile.pixelColor(6, 20), Qt::white));
        EXPECT_TRUE(near(tile.pixelColor(10, 20), Qt::white));
    }

    QImage untouched(80, 90, QImage::Format_ARGB32);
    untouched.fill(Qt::white);
    // Qt images share their pixels until one is changed; painting on the first one separates them,
    // so this copy keeps the white state.
    const QImage before = untouched;
    {
        QPainter painter(&untouched);
        delegate.paint(&painter, tileOption(untouched.rect()), QModelIndex());
    }
    EXPECT_EQ(untouched, before) << "no entry, no tile";
}
