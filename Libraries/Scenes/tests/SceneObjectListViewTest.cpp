/*
 * Drives a real, shown list view with mouse, drag and drop events and checks what reaches the
 * list, the view's signals, its delegate and the drag itself. ShownList builds the list, the view
 * and the window in that order, and its users first assert that the window was exposed, since
 * clicks and drops are aimed at laid-out tiles. Selections travel both ways: a request to the list
 * is answered by the view, and a change in the view's selection model is written back to the list.
 * Drag events are sent straight to the viewport, except in the drag picture test, which runs Qt's
 * own blocking drag loop.
 */
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListAdapter.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListItemDelegate.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListMimeData.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListView.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/SceneObject.h>

#include "../../View/tests/ViewTestTools.h"
#include "SceneObjectTestTools.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

using namespace SceneObjectTestTools;
using Libraries::Materials::MaterialListViews::MaterialListMimeData;
using Libraries::Scenes::ObjectLists::SceneObjectListEntry;
using Libraries::Scenes::ObjectListViews::SceneObjectListAdapter;
using Libraries::Scenes::ObjectListViews::SceneObjectListItemDelegate;
using Libraries::Scenes::ObjectListViews::SceneObjectListMimeData;
using Libraries::Scenes::ObjectListViews::SceneObjectListView;
using Events = std::vector<std::string>;

namespace {

/// A shown view of a list of `count` objects named o0, o1, ...
struct ShownList {
    // Objects are added before the view exists, so the view starts with a filled list. The default
    // size leaves free space beside and below three tiles, which the tests for empty space need.
    explicit ShownList(int count, QSize size = { 640, 480 })
    {
        for (int i = 0; i < count; ++i)
            list.addObject(object(L"o" + std::to_wstring(i)));
        view = std::make_unique<SceneObjectListView>(&list);
        view->resize(size);
        // Keeps the window away from the screen corner where the pointer is parked next.
        view->move(200, 200);
        // No tile under the pointer: hovering would draw its outline.
        QCursor::setPos(0, 0);
        view->show();
        // False when the window does not appear in time. The result is stored because a fatal
        // gtest assertion cannot be used in a constructor; each test asserts it instead.
        exposed = QTest::qWaitForWindowExposed(view.get());
    }
    // Declared before the view, which holds a pointer to it: members are destroyed in reverse, so
    // the view goes first.
    SceneObjectList list;
    std::unique_ptr<SceneObjectListView> view;
    bool exposed = false;

    QModelIndex index(int row) const { return view->model()->index(row, 0); }
    // In viewport coordinates, so events at this point must be sent to the viewport and not to the
    // view.
    QPoint centre(int row) const { return view->visualRect(index(row)).center(); }
    const SceneObjectListEntry* entry(int row) const
    {
        return list.getEntries()[static_cast<std::size_t>(row)].get();
    }
    // Sorted, because the selection model returns its indexes in an order that depends on how they
    // were selected.
    std::vector<int> viewRows() const
    {
        std::vector<int> rows;
        for (const QModelIndex& selected : view->selectionModel()->selectedIndexes())
            rows.push_back(selected.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Finds each selected entry's row by searching the list. An entry no longer listed would give
    // the number of entries, one past the last row, and so fail a comparison. Sorted to compare
    // with viewRows.
    std::vector<int> listRows() const
    {
        std::vector<int> rows;
        for (const auto& selected : list.getSelectedEntries())
            rows.push_back(static_cast<int>(
                std::find(list.getEntries().begin(), list.getEntries().end(), selected)
                - list.getEntries().begin()));
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

// Mime data like that of a drag from a list of objects. The format is entered with empty bytes
// only so that hasFormat recognises it; the entry travels as a pointer inside the object.
std::unique_ptr<QMimeData> draggedObject()
{
    auto data = std::make_unique<SceneObjectListMimeData>();
    data->setData(SceneObjectListMimeData::format(), QByteArray());
    data->addEntry(std::make_shared<SceneObjectListEntry>(object(L"dragged")), 0);
    return data;
}

/// Enters the viewport with the data and moves to `position`; returns the
/// move event's drop action, or nothing when the move was refused.
std::optional<Qt::DropAction> dragOver(
    SceneObjectListView& view, const QMimeData* data, const QPoint& position)
{
    // Whoever places the view decides whether it takes drops at all.
    view.setAcceptDrops(true);
    // Copy and move are both offered, so the action that comes back is the view's choice and not
    // the only one possible.
    QDragEnterEvent enter(
        position, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(
        position, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // Ends the drag, so that a later call on the same view starts afresh and no hovering state
    // carries over.
    QDragLeaveEvent leave;
    QApplication::sendEvent(view.viewport(), &leave);
    // Acceptance is looked at first, because a refused event still carries a drop action.
    if (!move.isAccepted())
        return std::nullopt;
    return move.dropAction();
}

// In a move event the button itself is NoButton and the held one is listed among the buttons.
// Without the left button there the view would not take the move for a drag.
void sendMouseMove(QWidget* widget, const QPoint& position)
{
    QMouseEvent event(QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Checks what the view sets up by itself and what it leaves behind. The list is declared outside
// the inner block, so it outlives the view and must keep its entries and the mark that it has a
// view.
TEST(SceneObjectListView, TheViewShowsItsListThroughItsOwnAdapterAndDelegate)
{
    SceneObjectList list;
    list.addObject(object(L"a"));
    {
        SceneObjectListView view(&list);
        EXPECT_TRUE(list.hasView());
        ASSERT_NE(view.getAdapter(), nullptr);
        EXPECT_EQ(view.model(), view.getAdapter());
        EXPECT_EQ(view.getAdapter()->getObjectList(), &list);
        EXPECT_NE(dynamic_cast<SceneObjectListItemDelegate*>(view.itemDelegate()), nullptr);
        EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_TRUE(view.isWrapping());
        // Dragging is off until drag actions are given, and setDragActions both enables it and
        // passes the actions to the adapter.
        EXPECT_FALSE(view.dragEnabled());

        view.setDragActions(Qt::CopyAction);
        EXPECT_TRUE(view.dragEnabled());
        EXPECT_EQ(view.getAdapter()->supportedDragActions(), Qt::CopyAction);
        // Drop actions are independent of the drag actions: allowing only copies to leave does not
        // stop moves from arriving.
        EXPECT_EQ(view.getAdapter()->supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
    }
    EXPECT_TRUE(list.hasView()) << "the mark outlives the view";
    EXPECT_EQ(list.getEntries().size(), 1u);
}

// The view answers while the request is still being emitted, so the list's selection event is
// recorded before the request itself. Starting from row 1, a request for 2 and 0 gives rows 0 to 2
// when keeping and 0 and 2 when clearing. Row 9 does not exist in a list of four: the selection
// stays, yet is still reported once.
TEST(SceneObjectListView, SelectionRequestsReachTheListOnceWithTheirSceneFlag)
{
    const struct {
        bool clearPreviousSelection;
        std::vector<int> request;
        std::vector<int> rows;
        Events events;
    } cases[] = {
        // The view, connected first, answers within the request.
        { false, { 2, 0 }, { 0, 1, 2 },
            { "selection listOnly", "selectRequested 2 0 keep listOnly" } },
        { true, { 2, 0 }, { 0, 2 },
            { "selection listOnly", "selectRequested 2 0 clear listOnly" } },
        { false, { 9 }, { 1 }, { "selection listOnly", "selectRequested 9 keep listOnly" } },
    };
    for (const auto& c : cases) {
        ShownList shown(4);
        ASSERT_TRUE(shown.exposed);
        // Selecting through the view's model brings view and list to the same start, which the
        // next check confirms.
        shown.view->selectionModel()->select(shown.index(1), QItemSelectionModel::Select);
        ASSERT_EQ(shown.listRows(), (std::vector<int> { 1 }));
        SignalRecorder recorder(shown.list);
        // The last argument must come back as "listOnly" in both events, so the flag has to
        // survive the way through the view.
        shown.list.selectObjects(c.request, c.clearPreviousSelection, false);
        EXPECT_EQ(shown.viewRows(), c.rows) << c.clearPreviousSelection;
        EXPECT_EQ(shown.listRows(), c.rows) << c.clearPreviousSelection;
        EXPECT_EQ(recorder.take(), c.events) << c.clearPreviousSelection;
    }
}

// A click that leaves the selection as it was is reported as a reselection, since no selection
// change would tell receivers about it. A click that changes or clears the selection must not
// count as one.
TEST(SceneObjectListView, ClicksSelectReselectAndDoubleClicksNameTheObject)
{
    ShownList shown(3);
    ASSERT_TRUE(shown.exposed);
    QWidget* viewport = shown.view->viewport();
    int reselected = 0;
    QObject::connect(
        shown.view.get(), &SceneObjectListView::objectsReselected, [&] { ++reselected; });
    // Filled by the double click signal only, so a single click that caused it would show up as an
    // extra entry.
    std::vector<const SceneObjectListEntry*> doubleClicked;
    QObject::connect(shown.view.get(), &SceneObjectListView::objectDoubleClicked,
        [&](const SceneObjectListEntry* entry) { doubleClicked.push_back(entry); });
    SignalRecorder recorder(shown.list);

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, shown.centre(1));
    EXPECT_EQ(shown.listRows(), (std::vector<int> { 1 }));
    EXPECT_EQ(reselected, 0) << "the selection changed";
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, shown.centre(1));
    EXPECT_EQ(reselected, 1);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, shown.centre(2));
    EXPECT_EQ(reselected, 1) << "another object";

    // Discards the events of the plain clicks, so that only the Control click is judged.
    recorder.take();
    // Row 2 is selected at this point; Control adds row 0 instead of replacing it.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, shown.centre(0));
    EXPECT_EQ(shown.listRows(), (std::vector<int> { 0, 2 }));
    // Only the last event matters here. A click by the user must carry the scene flag, unlike a
    // request made with list only.
    EXPECT_EQ(recorder.take().back(), "selection inScene");

    // Three pixels inside the lower right corner, which three tiles do not reach. The next line
    // makes sure of it, as a tile there would turn the click into a selection.
    const QPoint empty(viewport->width() - 3, viewport->height() - 3);
    ASSERT_FALSE(shown.view->indexAt(empty).isValid());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_EQ(reselected, 1) << "a click on empty space clears the selection";
    EXPECT_TRUE(shown.list.getSelectedEntries().empty());

    // Row 2 is clicked once and then double-clicked; the signal must come exactly once and name
    // that entry.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, shown.centre(2));
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, shown.centre(2));
    EXPECT_EQ(doubleClicked, (std::vector<const SceneObjectListEntry*> { shown.entry(2) }));
}

// While a drag hovers, the view asks its receivers through reference arguments. Left untouched
// they mean accept and copy; a receiver may set the move flag or clear the acceptance, and the
// move event must reflect that.
TEST(SceneObjectListView, DraggedObjectsAndMaterialsAskTheReceiversForTheAction)
{
    enum Receiver { None, SetsMove, ClearsAccept };
    const struct {
        const char* title;
        // A function rather than ready data, so each case builds and owns its own mime data.
        std::unique_ptr<QMimeData> (*data)();
        Receiver receiver;
        // Nothing stands for a refused move, as returned by dragOver.
        std::optional<Qt::DropAction> action;
    } cases[] = {
        { "objects, nobody answers", draggedObject, None, Qt::CopyAction },
        { "objects to move", draggedObject, SetsMove, Qt::MoveAction },
        { "objects refused", draggedObject, ClearsAccept, std::nullopt },
        { "a material, nobody answers", draggedMaterial, None, Qt::CopyAction },
        { "a material refused", draggedMaterial, ClearsAccept, std::nullopt },
    };
    for (const auto& c : cases) {
        ShownList shown(3);
        ASSERT_TRUE(shown.exposed);
        // Both connections write here, so the final comparison also shows that a drag asks through
        // one of the two signals and not both.
        std::vector<const SceneObjectListEntry*> targets;
        QObject::connect(shown.view.get(), &SceneObjectListView::objectsAboutToBeDropped,
            [&](const SceneObjectListMimeData*, const SceneObjectListEntry* entry, bool& accept,
                bool& move) {
                targets.push_back(entry);
                if (c.receiver == SetsMove)
                    move = true;
                if (c.receiver == ClearsAccept)
                    accept = false;
            });
        // Materials have no move flag, so for them a receiver can only agree or refuse.
        QObject::connect(shown.view.get(), &SceneObjectListView::materialAboutToBeDropped,
            [&](const MaterialListMimeData*, const SceneObjectListEntry* entry, bool& accept) {
                targets.push_back(entry);
                if (c.receiver == ClearsAccept)
                    accept = false;
            });
        const std::unique_ptr<QMimeData> data = c.data();
        EXPECT_EQ(dragOver(*shown.view, data.get(), shown.centre(1)), c.action) << c.title;
        const QPoint empty(
            shown.view->viewport()->width() - 3, shown.view->viewport()->height() - 3);
        dragOver(*shown.view, data.get(), empty);
        // One question for the tile and one for the empty space, where the entry is null. Each
        // dragOver sends an enter and a move event but adds a single target, so receivers are
        // asked only once per pass.
        EXPECT_EQ(targets, (std::vector<const SceneObjectListEntry*> { shown.entry(1), nullptr }))
            << c.title;
    }
}

// The view decides by content: local files are turned away on entering, while a dropped object is
// passed on through a signal.
TEST(SceneObjectListView, DroppedFilesAreRefusedAndDroppedObjectsReported)
{
    ShownList shown(3);
    ASSERT_TRUE(shown.exposed);
    QMimeData file;
    file.setUrls({ QUrl::fromLocalFile(QStringLiteral("/objects/chair.obj")) });
    // Drops are switched on first, so the refusal comes from the contents and not from a view that
    // takes no drops.
    shown.view->setAcceptDrops(true);
    QDragEnterEvent enter(shown.centre(0), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown.view->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());

    // Stays empty until the signal arrives, which tells a missing signal from one with a null
    // entry.
    std::optional<std::pair<int, const SceneObjectListEntry*>> dropped;
    QObject::connect(shown.view.get(), &SceneObjectListView::objectsDropped,
        [&](const SceneObjectListMimeData*, int position, const SceneObjectListEntry* entry) {
            dropped.emplace(position, entry);
        });
    const std::unique_ptr<QMimeData> objects = draggedObject();
    ASSERT_EQ(dragOver(*shown.view, objects.get(), shown.centre(2)), Qt::CopyAction);
    // dragOver ended with a leave event, so the drag has to enter again before it can be dropped.
    QDragEnterEvent enterAgain(
        shown.centre(2), Qt::CopyAction, objects.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown.view->viewport(), &enterAgain);
    QDropEvent drop(shown.centre(2), Qt::CopyAction, objects.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown.view->viewport(), &drop);
    ASSERT_TRUE(dropped.has_value());
    // Dropped on the middle of the third tile, the position is that tile's row, 2.
    EXPECT_EQ(dropped->first, 2);
    EXPECT_EQ(dropped->second, shown.entry(2));
    // The view only reports the drop. The list still has its three objects, so inserting the new
    // one is up to the receiver.
    EXPECT_EQ(namesOf(shown.list), (std::vector<std::wstring> { L"o0", L"o1", L"o2" }));
}

// The view hands size and dimming to its delegate and lays the tiles out again. With a foreign
// delegate the same calls must do nothing.
TEST(SceneObjectListView, ThumbnailSizesReachTheDelegateAndTheLayout)
{
    ShownList shown(3);
    ASSERT_TRUE(shown.exposed);
    auto* delegate = dynamic_cast<SceneObjectListItemDelegate*>(shown.view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    shown.view->setThumbnailSize(120, 120, false);
    // Item views may postpone their layout to the event loop, so pending events are handled before
    // tiles are measured.
    QApplication::processEvents();
    EXPECT_EQ(delegate->getThumbnailSize(), QSize(120, 120));
    // 120 + 14 - 1 gives a tile 133 pixels wide. The second tile starts at 133, directly after the
    // first with no gap.
    EXPECT_EQ(shown.view->visualRect(shown.index(0)).width(), 120 + 2 * 7 - 1);
    EXPECT_EQ(shown.view->visualRect(shown.index(1)).left(), 120 + 2 * 7 - 1);
    shown.view->setDimHiddenObjects(false);
    EXPECT_FALSE(delegate->getDimHiddenObjects());

    // A delegate of another type, to which the view cannot pass these settings. The former
    // delegate must keep 120 by 120 and its dimming off, although the view is told otherwise.
    QStyledItemDelegate other;
    shown.view->setItemDelegate(&other);
    shown.view->setThumbnailSize(60, 60, true);
    shown.view->setDimHiddenObjects(true);
    EXPECT_EQ(delegate->getThumbnailSize(), QSize(120, 120));
    EXPECT_FALSE(delegate->getDimHiddenObjects());
    // The view does not own its delegates, and the local one is destroyed before the view, so the
    // original is put back first.
    shown.view->setItemDelegate(delegate);
}

// Starts a real drag of two selected objects, one of them scrolled out of sight. The picture must
// show only the visible tile, while the data carries both rows. The hot spot must be the point at
// which the tile was pressed, even though the view scrolled in between.
TEST(SceneObjectListView, TheDragPictureShowsTheVisibleSelectedObjectsHeldWhereTheyWerePressed)
{
    ShownList shown(12, { 430, 300 });
    ASSERT_TRUE(shown.exposed);
    shown.view->setDragActions(Qt::CopyAction);
    const QModelIndex last = shown.index(11);
    // The test needs row 11 out of sight. If a change of tile size brings it into view, the window
    // has to become smaller.
    ASSERT_FALSE(shown.view->visualRect(last).intersects(shown.view->viewport()->rect()));
    shown.view->selectionModel()->select(last, QItemSelectionModel::Select);

    QWidget* viewport = shown.view->viewport();
    const QRect pressedTile = shown.view->visualRect(shown.index(1));
    // 40 right and 60 down from the tile's corner, which is the hot spot expected at the end.
    const QPoint press = pressedTile.topLeft() + QPoint(40, 60);
    // Control keeps row 11 selected while the press adds row 1; a plain press would leave only row
    // 1.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ControlModifier, press);
    ASSERT_EQ(shown.viewRows(), (std::vector<int> { 1, 11 }));
    // The view scrolls a little between the press and the drag.
    shown.view->verticalScrollBar()->setValue(20);
    // Scrolling by 20 moves the tile up by 20 while the press position stays as recorded. A hot
    // spot computed from the tile's new place would be (40, 80) instead of (40, 60).
    const QRect scrolledTile = shown.view->visualRect(shown.index(1));
    ASSERT_EQ(scrolledTile, pressedTile.translated(0, -20));

    QSize picture;
    // An offset outside the picture, meaning that no drag has been seen yet.
    QPoint hotSpot(-1, -1);
    std::vector<int> carriedRows;
    int attempts = 0;
    // The drag blocks inside the mouse move that starts it, so the test can look at it only from a
    // timer fired by the drag's own event loop.
    QTimer finder;
    QObject::connect(&finder, &QTimer::timeout, [&] {
        // The drag is a child of the view while it runs. Only the first sighting is recorded;
        // later ticks just send Escape again.
        if (auto* drag = shown.view->findChild<QDrag*>(); drag && hotSpot == QPoint(-1, -1)) {
            picture = drag->pixmap().size();
            hotSpot = drag->hotSpot();
            if (const auto* data = dynamic_cast<const SceneObjectListMimeData*>(drag->mimeData()))
                carriedRows = data->getRows();
        }
        // Escape ends the drag's own event loop.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(shown.view.get(), &escape);
        // Gives up after about a hundred ticks, roughly two seconds, instead of sending Escape
        // without end.
        if (++attempts > 100)
            finder.stop();
    });
    finder.start(20);
    // Two moves are needed. The first follows the scrolled tile and only puts the view into its
    // dragging state; the second goes 30 pixels sideways, past Qt's usual start distance of 10,
    // and does not return until the drag has ended.
    sendMouseMove(viewport, press + QPoint(0, -20));
    sendMouseMove(viewport, press + QPoint(30, -20));
    // Stopped at once, so that no further Escape reaches the view after the drag.
    finder.stop();
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, press + QPoint(30, -20));

    EXPECT_EQ(picture, scrolledTile.size()) << "only the visible object is drawn";
    EXPECT_EQ(hotSpot, press - pressedTile.topLeft());
    // Sorted, because the order in which the rows are packed is not what this test checks.
    std::sort(carriedRows.begin(), carriedRows.end());
    EXPECT_EQ(carriedRows, (std::vector<int> { 1, 11 })) << "both objects travel";
}

// Compares the drawn tile with a stored reference picture, once for a visible and once for a
// hidden object. Size, name and colours below are part of these pictures, so changing one of them
// calls for new references.
TEST(SceneObjectListView, TilesOfVisibleAndHiddenObjectsMatchTheirReferences)
{
    const struct {
        const char* name;
        bool visible;
    } cases[] = { { "VisibleObjectTile", true }, { "HiddenObjectTile", false } };
    for (const auto& c : cases) {
        SceneObjectList list;
        auto descriptor = object(L"A chair with a rather long name");
        // The visible flag belongs to the scene object and not to the descriptor, so the tile
        // needs one to be drawn as hidden.
        descriptor->sceneObject = std::make_shared<MIRAVEL::mview::SceneObject>();
        descriptor->sceneObject->visible = c.visible;
        // A landscape picture in two halves: fitted, it leaves bands above
        // and below.
        descriptor->thumbnail = bitmap(64, 40, { 40, 110, 200, 255 });
        // Recolours columns 32 to 63, the right half, so that a mirrored or shifted picture would
        // also be noticed.
        for (unsigned y = 0; y < 40; ++y)
            for (unsigned x = 32; x < 64; ++x)
                descriptor->thumbnail->setPixel(x, y, { 230, 150, 30, 255 });
        list.addObject(descriptor);
        SceneObjectListView view(&list);
        view.setThumbnailSize(120, 120, true);
        // The whole viewport is compared, so the window has a fixed size.
        view.resize(160, 180);
        view.move(200, 200);
        QCursor::setPos(0, 0);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Returns an empty text when the pictures agree and otherwise the reason, which goes into
        // the failure message.
        const QString failure = ViewTestTools::compareWithReference(view.viewport(), c.name);
        EXPECT_TRUE(failure.isEmpty()) << c.name << ": " << failure.toStdString();
    }
}
