/*
 * Shows a SceneObjectList as thumbnail tiles and keeps the list's selection in step with that of
 * the view. A selection made by the user goes from Qt's selection model to the list, while one
 * requested by the list is applied to the selection model first and then reported back. During a
 * drag, connected receivers decide whether a drop is accepted, and the adapter's drop and
 * rearrange signals are passed on to the view's own.
 */
#include <Libraries/Scenes/ObjectListViews/SceneObjectListView.h>

#include <Libraries/View/Helpers/ThumbnailListViews.h>

#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListAdapter.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListItemDelegate.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListMimeData.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Libraries/View/Helpers/ItemPixmaps.h>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace Libraries::Scenes::ObjectListViews {

using Materials::MaterialListViews::MaterialListMimeData;
using ObjectLists::SceneObjectList;
using ObjectLists::SceneObjectListEntry;

namespace {

/// An ignore action alone would still let an accepted position take the
/// drop; the event is refused as well.
void refuseDrop(QDragMoveEvent* event)
{
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

} // namespace

SceneObjectListView::SceneObjectListView(SceneObjectList* list)
    : QListView(nullptr)
    , m_list(list)
    , m_adapter(new SceneObjectListAdapter(list))
{
    Libraries::View::Helpers::setUpThumbnailListView(this);
    setItemDelegate(new SceneObjectListItemDelegate(this));
    // setModel also installs a new selection model, so the connection to selectionModel() below
    // has to come after it. Setting another model later would leave that connection on the old
    // one.
    setModel(m_adapter);
    m_list->setHasView();

    connect(this, &QAbstractItemView::doubleClicked, this, &SceneObjectListView::onDoubleClicked);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &SceneObjectListView::onSelectionChanged);
    connect(m_list, &SceneObjectList::selectObjectsRequested, this,
        &SceneObjectListView::onSelectObjectsRequested);
    connect(m_adapter, &SceneObjectListAdapter::objectsRearranged, this,
        &SceneObjectListView::onObjectsRearranged);
    connect(m_adapter, &SceneObjectListAdapter::objectsDropped, this,
        &SceneObjectListView::objectsDropped);
    connect(m_adapter, &SceneObjectListAdapter::materialDropped, this,
        &SceneObjectListView::materialDropped);
    connect(
        m_adapter, &SceneObjectListAdapter::filesDropped, this, &SceneObjectListView::filesDropped);
}

SceneObjectListView::~SceneObjectListView()
{
    // The view lets go of the adapter before it is deleted, so it does not hold a dying model.
    setModel(nullptr);
    delete m_adapter;
}

SceneObjectListItemDelegate* SceneObjectListView::objectDelegate() const
{
    // Gives null when some other delegate has been installed; the setters below then do nothing.
    return dynamic_cast<SceneObjectListItemDelegate*>(itemDelegate());
}

void SceneObjectListView::setDragActions(Qt::DropActions actions)
{
    setDragEnabled(true);
    m_adapter->setSupportedDragActions(actions);
}

void SceneObjectListView::setDimHiddenObjects(bool dim)
{
    if (SceneObjectListItemDelegate* delegate = objectDelegate()) {
        delegate->setDimHiddenObjects(dim);
        // The rows are unchanged; the signal is sent so that the view lays out and paints its
        // tiles anew.
        emit m_adapter->layoutChanged();
    }
}

void SceneObjectListView::setThumbnailSize(int width, int height, bool)
{
    if (SceneObjectListItemDelegate* delegate = objectDelegate()) {
        delegate->setThumbnailSize(width, height);
        // The size hints have changed with the thumbnail size, and the view asks for them again on
        // this signal.
        emit m_adapter->layoutChanged();
    }
}

const SceneObjectListEntry* SceneObjectListView::entryAt(const QModelIndex& index) const
{
    return ObjectLists::entryFromVariant(m_adapter->data(index, Qt::DisplayRole));
}

std::vector<int> SceneObjectListView::selectedRows() const
{
    // Qt does not sort these indexes, so callers must not expect the rows in ascending order.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected)
        rows.push_back(index.row());
    return rows;
}

void SceneObjectListView::selectRows(const std::vector<int>& rows)
{
    // Select adds to what is already selected, so callers clear first if they want only these
    // rows. The last row given ends up as the current one.
    for (const int row : rows)
        selectionModel()->setCurrentIndex(m_adapter->index(row, 0), QItemSelectionModel::Select);
}

void SceneObjectListView::onSelectionChanged(QItemSelection, QItemSelection)
{
    // A change made in the view itself is always meant for the scene too, hence the true.
    m_list->setSelectedObjects(selectedRows(), true);
}

void SceneObjectListView::onSelectObjectsRequested(
    std::vector<int> indexes, bool clearPreviousSelection, bool selectObjectsInScene)
{
    // The list hears of the whole request once, with its scene flag, not of
    // each step of it.
    const bool wasBlocked = selectionModel()->blockSignals(true);
    if (clearPreviousSelection)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    selectRows(indexes);
    selectionModel()->blockSignals(wasBlocked);
    // The view learns of selection changes through the signals that were blocked, so it has to be
    // told to repaint.
    viewport()->update();
    // The rows are read back rather than taken from the request, because without clearing the
    // earlier selection still belongs to the result.
    m_list->setSelectedObjects(selectedRows(), selectObjectsInScene);
}

void SceneObjectListView::onObjectsRearranged(std::vector<int> indexes)
{
    // Signals stay on here, so onSelectionChanged passes each step to the list. By the time
    // objectsRearranged is emitted the list already holds the final selection.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    selectRows(indexes);
    emit objectsRearranged();
}

void SceneObjectListView::onDoubleClicked(QModelIndex index)
{
    emit objectDoubleClicked(entryAt(index));
}

void SceneObjectListView::mousePressEvent(QMouseEvent* event)
{
    // Kept in content coordinates, with the scroll offset included, so that scrolling before the
    // drag starts does not shift the hot spot.
    m_pressPosition = event->pos() + QPoint(horizontalOffset(), verticalOffset());
    // Has to be taken before the base class handles the press, as that may change the selection. A
    // press on a tile that leaves it as it was counts as choosing the same objects again.
    const QModelIndexList before = selectionModel()->selectedIndexes();
    // Qt clears the selection of a press on empty space only at the release,
    // so such a press must not count as choosing the same objects again.
    const bool onTile = indexAt(event->pos()).isValid();
    QListView::mousePressEvent(event);
    if (onTile && !before.isEmpty() && selectionModel()->selectedIndexes() == before)
        emit objectsReselected();
}

void SceneObjectListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls()) {
        // An ignored enter event lets Qt offer the drag to a parent widget, so file drags are left
        // to whatever surrounds the view.
        event->ignore();
        return;
    }
    QListView::dragEnterEvent(event);
}

void SceneObjectListView::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class goes first, for its scrolling and drop position; it also sets the event's
    // acceptance, which the decisions below must be able to override.
    QListView::dragMoveEvent(event);
    const SceneObjectListEntry* target = entryAt(indexAt(event->pos()));
    const QMimeData* dragged = event->mimeData();
    if (const auto* objects = dynamic_cast<const SceneObjectListMimeData*>(dragged)) {
        // Receivers answer through these variables while the signal is being emitted, so they need
        // direct connections. If none is connected, the defaults stand and the drop is accepted as
        // a copy.
        bool accept = true;
        bool move = false;
        emit objectsAboutToBeDropped(objects, target, accept, move);
        if (accept)
            event->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
        else
            refuseDrop(event);
    } else if (const auto* materials = dynamic_cast<const MaterialListMimeData*>(dragged)) {
        bool accept = true;
        emit materialAboutToBeDropped(materials, target, accept);
        if (accept)
            event->setDropAction(Qt::CopyAction);
        else
            refuseDrop(event);
    } else {
        event->setDropAction(Qt::CopyAction);
    }
}

void SceneObjectListView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    QMimeData* mimeData = m_adapter->mimeData(selected);
    if (!mimeData)
        return;
    QRect rect;
    const QPixmap pixmap = View::Helpers::renderItemsToPixmap(this, selected, viewOptions(), &rect);
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data.
    drag->setMimeData(mimeData);
    drag->setPixmap(pixmap);
    // The press position includes the scroll offset, so it is added to the picture's corner as
    // well. A press at (50, 40) with the view scrolled down by 100 is stored as (50, 140); with
    // the corner at (10, 20) the hot spot is (50, 140) - (10, 120) = (40, 20).
    drag->setHotSpot(
        m_pressPosition - (rect.topLeft() + QPoint(horizontalOffset(), verticalOffset())));
    drag->exec(supportedActions, Qt::CopyAction);
}

} // namespace Libraries::Scenes::ObjectListViews
