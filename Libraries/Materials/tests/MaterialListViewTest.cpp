/*
 * Checks how material tiles are measured and painted, and how the view and its list keep their
 * selections in step. The delegate tests paint into a QImage without a window and then probe
 * single pixels or compare the result with a stored reference image. The view tests show a real
 * window, drive it through the selection model, list requests or simulated mouse clicks, and read
 * the outcome from both the view and the list.
 */
#include <Libraries/Materials/MaterialListViews/MaterialListAdapter.h>
#include <Libraries/Materials/MaterialListViews/MaterialListItemDelegate.h>
#include <Libraries/Materials/MaterialListViews/MaterialListView.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Materials/Thumbnails/Thumbnail.h>
#include <Libraries/View/Helpers/ScreenHelper.h>

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/PreviewImage.h>

#include "PassThroughEncoding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Libraries::Materials::Descriptor;
using namespace Libraries::Materials::MaterialLists;
using namespace Libraries::Materials::MaterialListViews;
using Libraries::Materials::Thumbnails::EThumbnailType;
using Libraries::Materials::Thumbnails::Thumbnail;

namespace {

// The origin is the same for each of these descriptors, so only the name tells them apart; the
// tests add them with the unique flag off.
std::shared_ptr<SingleMaterialDescriptor> plain(const std::wstring& name)
{
    auto descriptor = std::make_shared<SingleMaterialDescriptor>();
    descriptor->setName(name);
    descriptor->setOrigin(std::make_shared<LumfFileMaterialOrigin>("/m/x.lumf", "m"));
    return descriptor;
}

/// A uniform preview of that colour, one pixel per millimetre.
std::shared_ptr<Thumbnail> swatch(int width, int height, float r, float g, float b)
{
    lumf::resource::PreviewImage::Texture pixels(
        static_cast<std::size_t>(width), static_cast<std::size_t>(height), 1, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The three channels of a pixel lie next to each other, so the address of channel 0
            // reaches all of them.
            float* pixel = &pixels(static_cast<std::size_t>(x), static_cast<std::size_t>(y), 0, 0);
            pixel[0] = r;
            pixel[1] = g;
            pixel[2] = b;
        }
    return std::make_shared<Thumbnail>(lumf::resource::makePreviewImage(std::move(pixels),
        { static_cast<float>(width), static_cast<float>(height) },
        lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), lumf::resource::ColorSpec::sRGB_E()));
}

QStyleOptionViewItem tileOption(const QRect& rect)
{
    QStyleOptionViewItem option;
    // Text height goes into the tile size, so font and palette are set here and do not depend on
    // the desktop's defaults.
    option.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    option.fontMetrics = QFontMetrics(option.font);
    option.rect = rect;
    option.palette = QPalette(QColor(240, 240, 240));
    return option;
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 250 && qGreen(pixel) < 5 && qBlue(pixel) < 5;
}

/// Mean absolute channel difference against the reference of that name
/// (written from the grab when OV_MATERIALS_UPDATE_REFERENCES=1); the grab
/// itself goes into the build folder.
double differenceFromReference(const QImage& grab, const QString& name)
{
    QDir().mkpath(QStringLiteral(OV_MATERIALS_GRAB_DIR));
    grab.save(QStringLiteral(OV_MATERIALS_GRAB_DIR "/") + name + QStringLiteral(".png"));
    const QString referencePath
        = QStringLiteral(OV_MATERIALS_REFERENCE_DIR "/") + name + QStringLiteral(".png");
    // The reference is overwritten before it is loaded below, so a run with the variable set
    // compares the grab with itself.
    if (qEnvironmentVariableIntValue("OV_MATERIALS_UPDATE_REFERENCES") == 1)
        grab.save(referencePath);
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_ARGB32);
    const QImage actual = grab.convertToFormat(QImage::Format_ARGB32);
    // A missing or unreadable reference loads as a null image of size 0 by 0. It ends here too and
    // gives 255, the largest difference possible.
    if (reference.size() != actual.size())
        return 255.0;
    double sum = 0.0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                + std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
        }
    // Four channels per pixel are averaged, so the result lies between 0 and 255. If one channel
    // is off by 8 everywhere, the result is 8 / 4 = 2.
    return sum / (4.0 * actual.width() * actual.height());
}

} // namespace

TEST(MaterialListItemDelegate, MarginsFollowTheWidthWithinSevenToTwelve)
{
    MaterialListItemDelegate delegate(nullptr);
    EXPECT_EQ(delegate.getMargin(), 9);
    // Widths 20 and 100 stop at the lower bound 7, 250 and 300 at the upper bound 12, and 178
    // falls between them with 9.
    const struct {
        int width;
        int margin;
    } cases[] = { { 100, 7 }, { 178, 9 }, { 250, 12 }, { 300, 12 }, { 20, 7 } };
    for (const auto& c : cases) {
        delegate.setThumbnailSize(c.width, c.width, false);
        EXPECT_EQ(delegate.getMargin(), c.margin) << c.width;
    }
    delegate.setThumbnailSize(178, 178, true);
    const QStyleOptionViewItem option = tileOption({});
    // For a margin of 9 the width is 178 plus both margins less one, that is 195. The height adds
    // the line of text to the 178 pixels of the thumbnail and 20 pixels of spacing.
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()),
        QSize(178 + 18 - 1, option.fontMetrics.height() + 178 + 9 + 11));
}

TEST(MaterialListItemDelegate, AWideThumbnailIsFittedIntoTheMiddleOfItsSquare)
{
    MaterialList list;
    auto material = plain(L"red");
    material->addThumbnail(
        swatch(200, 100, 1.0f, 0.0f, 0.0f), EThumbnailType(EThumbnailType::Default));
    list.addMaterial(material, false, false);
    MaterialListAdapter adapter(&list);
    MaterialListItemDelegate delegate(nullptr);
    // The probes below look for pure red, so the encoding must not shift the colour of the swatch.
    delegate.setDisplayColorSpace(
        std::make_shared<Libraries::Materials::test::PassThroughEncoding>());

    const QStyleOptionViewItem sizing = tileOption({});
    // The size hint is asked with an empty rectangle, because the rectangle to paint into follows
    // from its answer.
    QImage tile(delegate.sizeHint(sizing, adapter.index(0)), QImage::Format_ARGB32);
    tile.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&tile);
        delegate.paint(&painter, tileOption(tile.rect()), adapter.index(0));
    }
    QDir().mkpath(QStringLiteral(OV_MATERIALS_GRAB_DIR));
    tile.save(QStringLiteral(OV_MATERIALS_GRAB_DIR "/WideThumbnail.png"));
    // The 200 by 100 swatch shrinks to 178 by 89. Half of the remaining 89 rows, rounded down to
    // 44, goes above it, so it covers x from 9 to 186 and y from 9 + 44 = 53 to 141. These are two
    // opposite corners and a middle point; the points checked next lie one pixel beyond each edge.
    for (const QPoint inside : { QPoint(9, 53), QPoint(186, 141), QPoint(97, 97) })
        EXPECT_TRUE(isRed(tile.pixel(inside))) << inside.x() << "," << inside.y();
    for (const QPoint outside : { QPoint(8, 97), QPoint(187, 97), QPoint(97, 52), QPoint(97, 142) })
        EXPECT_FALSE(isRed(tile.pixel(outside))) << outside.x() << "," << outside.y();
}

TEST(MaterialListItemDelegate, BadgesOfAMeasuredUnapprovedCoatedSpectralMaterial)
{
    auto material = plain(L"m");
    material->setMeasurementSummaries({ { L"1", {}, L"X" }, { L"2", {}, L"X" } });
    material->setApproved(false);
    const TileBadges read = badgesOf(*material);
    EXPECT_TRUE(read.measured);
    // The optional must hold false: a material stated as not approved differs from one whose
    // approval is unknown.
    EXPECT_EQ(read.approved, std::optional<bool>(false));
    EXPECT_TRUE(read.representationText.isEmpty()) << "no representation selected";

    // The remaining badges are filled in by hand, so that one image shows them together without a
    // representation having to be built.
    TileBadges badges = read;
    badges.representationText = QStringLiteral("SVBRDF");
    badges.coated = true;
    badges.spectral = true;
    MaterialListItemDelegate delegate(nullptr);
    // The tile is the 178 pixel thumbnail with a margin of 9 on each side, 9 + 178 + 9 = 196.
    QImage tile(196, 196, QImage::Format_ARGB32);
    tile.fill(Qt::white);
    const QRect thumbnail(9, 9, 178, 178);
    {
        QPainter painter(&tile);
        painter.fillRect(thumbnail, QColor(64, 64, 64));
        delegate.paintBadges(&painter, thumbnail, tileOption(tile.rect()), badges);
    }
    EXPECT_LE(differenceFromReference(tile, QStringLiteral("TileBadges")), 2.0);
}

TEST(MaterialListView, RequestedRowsJoinTheSelectionAndReachTheList)
{
    MaterialList list;
    for (int i = 0; i < 7; ++i)
        list.addMaterial(plain(L"m" + std::to_wstring(i)), false, false);
    MaterialListView view(&list);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* delegate = qobject_cast<MaterialListItemDelegate*>(view.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // The view takes the colour space from the screen it is on, which is why it is shown and
    // exposed first.
    EXPECT_EQ(delegate->getDisplayColorSpace(),
        Libraries::View::Helpers::ScreenHelper::forScreen(view.screen())->getColorSpace());

    view.selectionModel()->select(view.model()->index(0, 0), QItemSelectionModel::Select);
    // The request travels from the list to the view, whose selection model adds rows 2 and 5 to
    // row 0; the view then writes the joined selection back to the list, as checked below.
    list.requestMaterialSelection({ 2, 5 }, false);
    std::vector<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    // selectedIndexes() promises no order, so the rows are sorted before the comparison.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int> { 0, 2, 5 }));
    // The last row of the request becomes the current one.
    EXPECT_EQ(view.currentIndex().row(), 5);
    ASSERT_EQ(list.getSelectedMaterials().size(), 3u);
    for (int row : { 0, 2, 5 })
        EXPECT_NE(std::find(list.getSelectedMaterials().begin(), list.getSelectedMaterials().end(),
                      list.getMaterials()[static_cast<std::size_t>(row)]),
            list.getSelectedMaterials().end())
            << row;

    // Tile sizes follow the size control; another delegate ignores it.
    view.setThumbnailSize(100, 100, true);
    EXPECT_EQ(delegate->getThumbnailSize(), QSize(100, 100));
    EXPECT_EQ(view.sizeHint().height(), 0);
}

TEST(MaterialListView, ClicksOnTheSelectionReselectAndDoubleClicksNameTheEntry)
{
    MaterialList list;
    for (int i = 0; i < 3; ++i)
        list.addMaterial(plain(L"m" + std::to_wstring(i)), false, false);
    MaterialListView view(&list);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy reselected(&view, &MaterialListView::materialsReselected);
    const MaterialListEntry* doubleClicked = nullptr;
    QObject::connect(&view, &MaterialListView::materialDoubleClicked,
        [&](const MaterialListEntry* entry) { doubleClicked = entry; });

    // visualRect() answers in viewport coordinates, so the clicks go to the viewport and not to
    // the view itself.
    const QPoint tile = view.visualRect(view.model()->index(1, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, tile);
    EXPECT_EQ(reselected.count(), 0) << "the selection changed";
    ASSERT_EQ(list.getSelectedMaterials().size(), 1u);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, tile);
    EXPECT_EQ(reselected.count(), 1);
    // Three tiles do not reach the bottom right corner of a window of 800 by 600, so this point
    // hits no entry.
    const QPoint empty(view.viewport()->width() - 2, view.viewport()->height() - 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_EQ(reselected.count(), 1) << "a click on empty space clears the selection";
    EXPECT_TRUE(list.getSelectedMaterials().empty());

    // The selection was just cleared, so the tile is selected again before the double click.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, tile);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, tile);
    EXPECT_EQ(doubleClicked, list.getMaterials()[1].get());
}
