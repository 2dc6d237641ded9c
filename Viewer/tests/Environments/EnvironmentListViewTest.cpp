/*
 * Tests the tile view and its delegate with real widgets and real painting. ShownList puts a
 * filled view on screen, and tests that need the window stop if it was not exposed. Events are
 * sent straight to the viewport, so no pointer has to move. Delegate tests check sizes and single
 * pixels against figures worked out from the thumbnail width, while view tests follow selection,
 * clicks and drags between the view, its adapter and the list.
 */
#include <Viewer/View/Environments/EnvironmentListItemDelegate.h>
#include <Viewer/View/Environments/EnvironmentListMimeData.h>
#include <Viewer/View/Environments/EnvironmentListView.h>

#include "../../../Libraries/View/tests/ViewTestTools.h"
#include "EnvironmentTestTools.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>

using namespace EnvironmentTestTools;
using Vistrel::Viewer::View::Environments::EnvironmentListItemDelegate;
using Vistrel::Viewer::View::Environments::EnvironmentListMimeData;
using Vistrel::Viewer::View::Environments::EnvironmentListView;
using Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntry;

namespace {

/// A shown view of maps m0, m1, ... with the point light last.
struct ShownList {
    // The point light ends up at row `count`. Names sort as text, so with twelve maps the rows run
    // m0, m1, m10, m11, m2 and so on.
    explicit ShownList(int count, QSize size = { 640, 480 })
    {
        list.addEnvironment(pointLight());
        for (int i = 0; i < count; ++i)
            list.addEnvironments(environments({ L"m" + std::to_wstring(i) }), true);
        view = std::make_unique<EnvironmentListView>(&list);
        view->setThumbnailSize(160);
        view->resize(size);
        view->move(200, 200);
        // No tile under the pointer: hovering would draw its outline.
        QCursor::setPos(0, 0);
        view->show();
        // Kept for the test to check, because a fatal gtest assertion cannot be used in a
        // constructor.
        exposed = QTest::qWaitForWindowExposed(view.get());
    }
    EnvironmentList list;
    // Declared after the list, so the view is destroyed while the list it points to still exists.
    std::unique_ptr<EnvironmentListView> view;
    bool exposed = false;

    QModelIndex index(int row) const { return view->model()->index(row, 0); }
    // In viewport coordinates at the present scroll position; ask again after scrolling or
    // resizing.
    QPoint centre(int row) const { return view->visualRect(index(row)).center(); }
    // Reads the list's own selection, not the view's, so it proves that a selection got through.
    // The rows come in selection order.
    std::vector<int> listRows() const
    {
        std::vector<int> rows;
        for (const auto& selected : list.getSelectedEnvironments())
            rows.push_back(static_cast<int>(
                std::find(list.getEnvironments().begin(), list.getEnvironments().end(), selected)
                - list.getEnvironments().begin()));
        return rows;
    }
};

/// Enters the viewport with the data and moves to `position`; returns the
/// move event's drop action, or nothing when the entry was refused.
std::optional<Qt::DropAction> dragOver(
    EnvironmentListView& view, const QMimeData* data, const QPoint& position)
{
    // Whoever places the view decides whether it takes drops at all.
    view.setAcceptDrops(true);
    QDragEnterEvent enter(
        position, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    // Qt sends no moves to a widget that refused the entry, so the simulation ends here as well.
    if (!enter.isAccepted())
        return std::nullopt;
    QDragMoveEvent move(
        position, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // Leaving ends the view's drag state, so that calls in a row do not affect each other.
    QDragLeaveEvent leave;
    QApplication::sendEvent(view.viewport(), &leave);
    return move.dropAction();
}

void sendMouseMove(QWidget* widget, const QPoint& position)
{
    // NoButton is right for the cause of a move; the following argument says that the left button
    // is held, without which no drag would begin.
    QMouseEvent event(QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

struct SizeCase {
    int width;
    QSize thumbnail;
    int margin;
};

/// A font whose metrics are `height` pixels high.
QFont fontOfHeight(int height)
{
    // A font's height is in general not its pixel size, so sizes are tried until the metrics fit.
    // The result depends on the installed fonts.
    for (const QString& family : QFontDatabase().families()) {
        QFont font(family);
        for (int pixels = 4; pixels < 64; ++pixels) {
            font.setPixelSize(pixels);
            if (QFontMetrics(font).height() == height)
                return font;
        }
    }
    // Marks the test as failed but still returns a font, so the caller goes on with sizes that
    // need not fit.
    ADD_FAILURE() << "no font of height " << height;
    return QFont();
}

} // namespace

TEST(EnvironmentListItemDelegateTest, ThumbnailIsSixteenByNineWithAMarginOfFivePercent)
{
    // The height is width * 9 / 16 cut to an integer: 170 gives 95.625, so 95. The margin is five
    // percent, rounded and at most 12: 130 gives 6.5, so 7, while 280 would give 14 and gets 12.
    const SizeCase cases[] = {
        { 160, { 160, 90 }, 8 },
        { 400, { 400, 225 }, 12 },
        { 170, { 170, 95 }, 9 }, // 8.5 rounds up
        { 280, { 280, 157 }, 12 },
        { 130, { 130, 73 }, 7 },
    };
    EnvironmentListItemDelegate delegate(nullptr);
    EXPECT_EQ(delegate.getThumbnailSize(), QSize(280, 157)) << "at construction";
    EXPECT_EQ(delegate.getMargin(), 12) << "at construction";
    for (const SizeCase& sizeCase : cases) {
        delegate.setThumbnailSize(sizeCase.width);
        EXPECT_EQ(delegate.getThumbnailSize(), sizeCase.thumbnail) << sizeCase.width;
        EXPECT_EQ(delegate.getMargin(), sizeCase.margin) << sizeCase.width;
    }
}

TEST(EnvironmentListItemDelegateTest, SizeHintAddsMarginsAndTheNameLine)
{
    EnvironmentListItemDelegate delegate(nullptr);
    QStyleOptionViewItem option;
    // A fixed text height makes the expected heights independent of the default font.
    option.fontMetrics = QFontMetrics(fontOfHeight(16));
    // The width is the thumbnail plus two margins less one: 280 + 24 - 1 = 303, and 160 + 16 - 1 =
    // 175 below. The heights differ by 71, which is 67 from the thumbnail and 4 from a single
    // margin.
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(303, 196));
    delegate.setThumbnailSize(160);
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(175, 125));
}

TEST(EnvironmentListItemDelegateTest, PicturesAreFittedAndCentredInIntegers)
{
    const QRect rect(10, 20, 280, 157);
    // Filling the width of 280 makes the height 140; of the 17 rows left, 8 go above, so y is 28.
    // The square fills the height of 157 and leaves 123 columns, 61 of them on the left, so x is
    // 71. In the third case 157.5 is cut to 157, which fills the rectangle.
    EXPECT_EQ(EnvironmentListItemDelegate::fitPicture({ 200, 100 }, rect), QRect(10, 28, 280, 140));
    EXPECT_EQ(EnvironmentListItemDelegate::fitPicture({ 64, 64 }, rect), QRect(71, 20, 157, 157));
    EXPECT_EQ(EnvironmentListItemDelegate::fitPicture({ 800, 450 }, rect), QRect(10, 20, 280, 157));
}

TEST(EnvironmentListItemDelegateTest, PaintsThePictureFittedAndThePointLightOnGrey)
{
    EnvironmentList list;
    auto wide = environment(L"wide");
    wide->thumbnail = gradient(200, 100, 200);
    // Single adds append without sorting, so row 0 is the wide picture, row 1 the point light and
    // row 2 the map without a picture.
    list.addEnvironment(wide);
    list.addEnvironment(pointLight());
    list.addEnvironment(environment(L"missing"));
    EnvironmentListView view(&list);
    // A delegate of its own with the default width of 280; the view only lends its model and
    // style.
    EnvironmentListItemDelegate delegate(nullptr);

    // Differs from the light's grey and from the picture's blue of 200, so untouched pixels can be
    // told from painted ones.
    const QColor ground(10, 120, 10);
    for (int row = 0; row < 3; ++row) {
        QImage tile(303, 220, QImage::Format_ARGB32);
        tile.fill(ground);
        QPainter painter(&tile);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = QRect(0, 0, 303, 220);
        delegate.paint(&painter, option, view.model()->index(row, 0));
        painter.end();
        // The image rectangle starts at the margin (12, 12) and is 280 x 157.
        if (row == 0) {
            // The fitted picture is 140 rows high and covers y = 20 to 159. The samples at 21 and
            // 158 lie just inside it, those at 19 and 161 outside.
            EXPECT_EQ(tile.pixelColor(150, 12 + 7), ground) << "8 rows free above";
            EXPECT_EQ(tile.pixelColor(150, 12 + 8 + 1).blue(), 200);
            EXPECT_EQ(tile.pixelColor(150, 12 + 8 + 139 - 1).blue(), 200);
            EXPECT_EQ(tile.pixelColor(150, 12 + 8 + 141), ground);
        } else if (row == 1) {
            // The corner shows the bare grey, the centre must show something drawn over it.
            EXPECT_EQ(tile.pixelColor(14, 14), QColor(64, 64, 64));
            EXPECT_NE(tile.pixelColor(12 + 140, 12 + 78), QColor(64, 64, 64)) << "the picture";
        } else {
            EXPECT_EQ(tile.pixelColor(150, 90), ground) << "nothing without picture";
        }
        bool nameDrawn = false;
        // The glyphs depend on the font, so one changed pixel below the thumbnail is enough.
        for (int y = 12 + 157 + 8; y < 220 && !nameDrawn; ++y)
            for (int x = 12; x < 60 && !nameDrawn; ++x)
                nameDrawn = tile.pixelColor(x, y) != ground;
        EXPECT_TRUE(nameDrawn) << "row " << row;
    }
}

TEST(EnvironmentListViewTest, SelectionRequestsReachTheListOnce)
{
    ShownList shown(3);
    ASSERT_TRUE(shown.exposed);
    int announcements = 0;
    QObject::connect(
        &shown.list, &EnvironmentList::selectedEnvironmentsChanged, [&] { ++announcements; });
    // Selects through the selection model, as a user's action would, and expects the list to
    // follow.
    shown.view->selectionModel()->select(shown.index(1), QItemSelectionModel::Select);
    EXPECT_EQ(shown.listRows(), std::vector<int> { 1 });
    announcements = 0;

    // Goes the other way, from the list to the view. Row 1 is dropped and two rows are added, yet
    // the list may announce this only once, not once per row.
    emit shown.list.selectEnvironmentsRequested({ 0, 2 }, true);
    std::vector<int> rows = shown.listRows();
    // Sorted because only the set of rows matters here.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int> { 0, 2 }));
    EXPECT_EQ(announcements, 1);
    // The last requested row becomes the current one.
    EXPECT_EQ(shown.view->selectionModel()->currentIndex(), shown.index(2));

    // Row 9 does not exist among the four, so the request leaves nothing selected and no current
    // tile.
    emit shown.list.selectEnvironmentsRequested({ 9 }, true);
    EXPECT_TRUE(shown.list.getSelectedEnvironments().empty());
    EXPECT_FALSE(shown.view->selectionModel()->currentIndex().isValid());
}

TEST(EnvironmentListViewTest, ClickingTheSelectedTileAgainIsAReselection)
{
    ShownList shown(3);
    ASSERT_TRUE(shown.exposed);
    int reselections = 0;
    QObject::connect(
        shown.view.get(), &EnvironmentListView::environmentsReselected, [&] { ++reselections; });
    QTest::mouseClick(shown.view->viewport(), Qt::LeftButton, {}, shown.centre(1));
    // The first click selects the tile and is therefore no reselection.
    EXPECT_EQ(reselections, 0);
    EXPECT_EQ(shown.listRows(), std::vector<int> { 1 });
    QTest::mouseClick(shown.view->viewport(), Qt::LeftButton, {}, shown.centre(1));
    EXPECT_EQ(reselections, 1);
    QTest::mouseClick(shown.view->viewport(), Qt::LeftButton, {}, shown.centre(2));
    // A click on another tile changes the selection, so the count stays at one.
    EXPECT_EQ(reselections, 1);
}

TEST(EnvironmentListViewTest, DoubleClickReportsTheEntry)
{
    ShownList shown(2);
    ASSERT_TRUE(shown.exposed);
    std::vector<const EnvironmentListEntry*> clicked;
    QObject::connect(shown.view.get(), &EnvironmentListView::environmentDoubleClicked,
        [&](const EnvironmentListEntry* entry) { clicked.push_back(entry); });
    // Qt's item views take a double click only on the tile of the press
    // before it.
    QTest::mouseClick(shown.view->viewport(), Qt::LeftButton, {}, shown.centre(2));
    QTest::mouseDClick(shown.view->viewport(), Qt::LeftButton, {}, shown.centre(2));
    ASSERT_EQ(clicked.size(), 1u);
    // With two maps, row 2 is the point light, so this covers reporting an entry that has no file.
    EXPECT_EQ(clicked[0], shown.list.getEnvironment(2).get());
    EXPECT_TRUE(clicked[0]->getDescriptor()->isPointLight);
}

TEST(EnvironmentListViewTest, ThumbnailWidthMeasuresTheTilesAgain)
{
    ShownList shown(4);
    ASSERT_TRUE(shown.exposed);
    // Measured before the change, to show that the tiles are laid out again and not kept at their
    // first size.
    const int narrow = shown.view->visualRect(shown.index(0)).width();
    shown.view->setThumbnailSize(400);
    EXPECT_EQ(narrow, 160 + 2 * 8 - 1);
    EXPECT_EQ(shown.view->visualRect(shown.index(0)).width(), 400 + 2 * 12 - 1);
    // The view asks for no height of its own, which leaves the height to the surrounding layout.
    EXPECT_EQ(shown.view->sizeHint().height(), 0);
}

TEST(EnvironmentListItemDelegateTest, PointLightNameTranslatesUnderTheQtBaseClass)
{
    // Has to exist before painting, since the name is looked up only then.
    const ViewTestTools::RecordingTranslator translator;
    EnvironmentList list;
    list.addEnvironment(pointLight());
    EnvironmentListView view(&list);
    // Never filled, because only the text lookup matters and no pixel is read.
    QImage tile(303, 220, QImage::Format_ARGB32);
    QPainter painter(&tile);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = tile.rect();
    view.itemDelegate()->paint(&painter, option, view.model()->index(0, 0));
    // The context is Qt's base class, so a translation of this name has to be stored under that
    // class.
    EXPECT_TRUE(translator.saw("QStyledItemDelegate", "Point Light"));
}

TEST(EnvironmentListViewTest, DraggedEnvironmentsAskTheReceiversHowToDrop)
{
    ShownList shown(3);
    ASSERT_TRUE(shown.exposed);
    // Made by the model as for a real drag; the caller owns it, and it must outlive the simulated
    // events.
    std::unique_ptr<QMimeData> data(shown.view->model()->mimeData({ shown.index(0) }));
    bool accept = true;
    bool move = false;
    std::vector<const EnvironmentListEntry*> targets;
    QObject::connect(shown.view.get(), &EnvironmentListView::environmentsAboutToBeDropped,
        [&](const EnvironmentListMimeData*, const EnvironmentListEntry* entry, bool& accepted,
            bool& moved) {
            // Receivers find acceptance and copying preset, so one that changes nothing lets the
            // drop through as a copy.
            EXPECT_TRUE(accepted);
            EXPECT_FALSE(moved);
            targets.push_back(entry);
            accepted = accept;
            moved = move;
        });
    EXPECT_EQ(dragOver(*shown.view, data.get(), shown.centre(1)), Qt::CopyAction);
    move = true;
    EXPECT_EQ(dragOver(*shown.view, data.get(), shown.centre(2)), Qt::MoveAction);
    accept = false;
    // The point lies in the empty corner beyond the four tiles, so receivers get a null entry. A
    // refusal gives the ignore action and not nullopt: the drag may still enter and is only turned
    // down at this place.
    EXPECT_EQ(dragOver(*shown.view, data.get(), QPoint(630, 470)), Qt::IgnoreAction);
    // One question for each pass: it is asked on the move, not on entering as well.
    EXPECT_EQ(targets,
        (std::vector<const EnvironmentListEntry*> {
            shown.list.getEnvironment(1).get(), shown.list.getEnvironment(2).get(), nullptr }));
}

TEST(EnvironmentListViewTest, DraggedFilesEnterOnlyWhenTheAdapterTakesFilesAndNoReceiverRefuses)
{
    ShownList shown(2);
    ASSERT_TRUE(shown.exposed);
    QMimeData file;
    file.setUrls({ QUrl::fromLocalFile(QStringLiteral("/maps/new.exr")) });
    int asked = 0;
    bool accept = false;
    QObject::connect(shown.view.get(), &EnvironmentListView::filesAboutToBeDropped,
        [&](const QMimeData*, bool& accepted) {
            ++asked;
            accepted = accept;
        });
    // The adapter is asked first, so receivers are not troubled with files it would not take
    // anyway.
    EXPECT_EQ(dragOver(*shown.view, &file, shown.centre(0)), std::nullopt);
    EXPECT_EQ(asked, 0) << "the adapter takes no files";

    shown.view->getAdapter()->setAcceptsFiles(true);
    // Here the receiver's refusal already stops the entry, unlike with dragged environments.
    EXPECT_EQ(dragOver(*shown.view, &file, shown.centre(0)), std::nullopt);
    EXPECT_EQ(asked, 1);
    accept = true;
    EXPECT_EQ(dragOver(*shown.view, &file, shown.centre(0)), Qt::CopyAction);
}

TEST(EnvironmentListViewTest, DragPictureShowsTheVisibleSelectedTilesHeldWhereTheyWerePressed)
{
    ShownList shown(12, { 430, 300 });
    ASSERT_TRUE(shown.exposed);
    shown.view->setDragActions(Qt::CopyAction);
    const QModelIndex last = shown.index(12);
    // The drag picture is only worth testing if this tile really lies outside the viewport.
    ASSERT_FALSE(shown.view->visualRect(last).intersects(shown.view->viewport()->rect()));
    // Selecting without making the tile current does not scroll to it.
    shown.view->selectionModel()->select(last, QItemSelectionModel::Select);

    QWidget* viewport = shown.view->viewport();
    const QRect pressedTile = shown.view->visualRect(shown.index(1));
    const QPoint press = pressedTile.topLeft() + QPoint(40, 50);
    // With Control held, the pressed tile joins the selection and does not replace it, so two
    // tiles are dragged.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ControlModifier, press);
    // The view scrolls a little between the press and the drag.
    shown.view->verticalScrollBar()->setValue(20);
    const QRect scrolledTile = shown.view->visualRect(shown.index(1));
    // The tile moved up by 20 pixels under the pointer; the moves below are shifted by the same
    // amount to stay on the spot that was pressed.
    ASSERT_EQ(scrolledTile, pressedTile.translated(0, -20));

    QSize picture;
    QPoint hotSpot(-1, -1);
    std::vector<std::wstring> carried;
    Qt::DropActions offered;
    int attempts = 0;
    // The drag runs an event loop of its own inside the mouse move, so the test can look at it
    // only from a timer.
    QTimer finder;
    QObject::connect(&finder, &QTimer::timeout, [&] {
        // The drag is a child of the view that started it. The hot spot of (-1, -1) marks that
        // nothing has been recorded yet, so later ticks do not collect the entries again.
        if (auto* drag = shown.view->findChild<QDrag*>(); drag && hotSpot == QPoint(-1, -1)) {
            picture = drag->pixmap().size();
            hotSpot = drag->hotSpot();
            offered = drag->supportedActions();
            if (const auto* data = dynamic_cast<const EnvironmentListMimeData*>(drag->mimeData()))
                for (const auto& entry : data->getEntries())
                    carried.push_back(
                        entry->getDescriptor()->isPointLight ? L"*" : entry->getDescriptor()->name);
        }
        // Escape ends the drag's own event loop.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(shown.view.get(), &escape);
        // A bound on the ticks: at 20 ms each, the timer stops after about two seconds.
        if (++attempts > 100)
            finder.stop();
    });
    finder.start(20);
    // Qt's view takes the first move as the beginning of a drag and starts it on a later one. The
    // second goes 30 pixels to the side, beyond Qt's default start distance of 10.
    sendMouseMove(viewport, press + QPoint(0, -20));
    sendMouseMove(viewport, press + QPoint(30, -20));
    finder.stop();
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, press + QPoint(30, -20));

    EXPECT_EQ(picture, scrolledTile.size()) << "only the visible tile is drawn";
    // The hot spot is (40, 50), counted from the tile's corner at the press, so the scrolling in
    // between must not shift the picture under the pointer.
    EXPECT_EQ(hotSpot, press - pressedTile.topLeft());
    EXPECT_EQ(offered, Qt::CopyAction);
    // '*' sorts before 'm'. The point light travels although it was scrolled out of sight and not
    // drawn.
    std::sort(carried.begin(), carried.end());
    EXPECT_EQ(carried, (std::vector<std::wstring> { L"*", L"m1" })) << "both travel";
}
