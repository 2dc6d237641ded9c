/*
 * Shows the environments as a thumbnail list and keeps the view's selection and the
 * EnvironmentList's in agreement, in both directions. It owns the adapter that serves as its model
 * and passes the adapter's drop signals on. Before a drop, receivers of its signals can refuse
 * files or choose between copy and move by writing to reference arguments, so they must be
 * connected directly. Drags are started here with a picture of the selected items.
 */
#include <Viewer/View/Environments/EnvironmentListView.h>

#include <Libraries/View/Helpers/ThumbnailListViews.h>

#include <Viewer/View/Environments/EnvironmentListItemDelegate.h>
#include <Viewer/View/Environments/EnvironmentListMimeData.h>
#include <Viewer/ViewModel/Environments/EnvironmentList.h>

#include <Libraries/View/Helpers/ItemPixmaps.h>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace Vistrel::Viewer::View::Environments {

using ViewModel::Environments::EnvironmentList;
using ViewModel::Environments::EnvironmentListEntry;

EnvironmentListView::EnvironmentListView(EnvironmentList* list)
    : QListView(nullptr)
    , m_list(list)
    , m_adapter(list)
{
    Libraries::View::Helpers::setUpThumbnailListView(this);
    setItemDelegate(new EnvironmentListItemDelegate(this));
    setModel(&m_adapter);

    connect(this, &QAbstractItemView::doubleClicked, this, &EnvironmentListView::onDoubleClicked);
    // Must come after setModel(), which gives the view a new selection model; an earlier
    // connection would not apply to it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &EnvironmentListView::onSelectionChanged);
    connect(m_list, &EnvironmentList::selectEnvironmentsRequested, this,
        &EnvironmentListView::onSelectEnvironmentsRequested);
    connect(&m_adapter, &EnvironmentListAdapter::environmentsDropped, this,
        &EnvironmentListView::environmentsDropped);
    connect(&m_adapter, &EnvironmentListAdapter::filesDropped, this,
        &EnvironmentListView::filesDropped);
}

EnvironmentListView::~EnvironmentListView()
{
    // The selection model and the view's caches refer to the adapter, a
    // member that dies before the base class.
    setModel(nullptr);
}

void EnvironmentListView::setDragActions(Qt::DropActions actions)
{
    setDragEnabled(true);
    m_adapter.setSupportedDragActions(actions);
}

void EnvironmentListView::setThumbnailSize(int width)
{
    if (auto* delegate = dynamic_cast<EnvironmentListItemDelegate*>(itemDelegate())) {
        delegate->setThumbnailSize(width);
        // Makes the view lay out its items again, since their size hints have changed with the
        // thumbnail size.
        emit m_adapter.layoutChanged();
    }
}

QSize EnvironmentListView::sizeHint() const
{
    // Height 0 leaves the height to the surrounding layout, while the width is the usual one of a
    // scroll area.
    return { QAbstractScrollArea::sizeHint().width(), 0 };
}

const EnvironmentListEntry* EnvironmentListView::entryAt(const QModelIndex& index) const
{
    // An index that matches no entry yields an empty variant from the adapter.
    return ViewModel::Environments::entryFromVariant(m_adapter.data(index, Qt::DisplayRole));
}

std::vector<int> EnvironmentListView::selectedRows() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected)
        rows.push_back(index.row());
    return rows;
}

void EnvironmentListView::onSelectionChanged(QItemSelection, QItemSelection)
{
    m_list->setSelectedEnvironments(selectedRows());
}

void EnvironmentListView::onSelectEnvironmentsRequested(
    std::vector<int> indexes, bool clearPreviousSelection)
{
    // The list hears of the whole request once, not of each step of it.
    const bool wasBlocked = selectionModel()->blockSignals(true);
    if (clearPreviousSelection)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    // Select adds to the selection, so the rows pile up; the last one becomes the current item.
    for (const int row : indexes)
        selectionModel()->setCurrentIndex(m_adapter.index(row, 0), QItemSelectionModel::Select);
    // Puts back the former state instead of plain false, in case signals were already blocked by a
    // caller.
    selectionModel()->blockSignals(wasBlocked);
    // The view did not hear of the changes either while signals were blocked, so it is repainted
    // by hand, and the list is then told directly.
    viewport()->update();
    m_list->setSelectedEnvironments(selectedRows());
}

void EnvironmentListView::onDoubleClicked(QModelIndex index)
{
    emit environmentDoubleClicked(entryAt(index));
}

void EnvironmentListView::mousePressEvent(QMouseEvent* event)
{
    // Stored in content coordinates, that is with the scroll offset added: a press at y 40 in a
    // view scrolled by 300 is kept as 340. startDrag() relies on this.
    m_pressPosition = event->pos() + QPoint(horizontalOffset(), verticalOffset());
    const QModelIndexList before = selectionModel()->selectedIndexes();
    QListView::mousePressEvent(event);
    // A click that leaves a non-empty selection as it was causes no selectionChanged, so it gets a
    // signal of its own.
    if (!before.isEmpty() && selectionModel()->selectedIndexes() == before)
        emit environmentsReselected();
}

void EnvironmentListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls()) {
        if (!m_adapter.acceptsFiles()) {
            event->ignore();
            return;
        }
        // Files are accepted unless a receiver sets this to false during the emit.
        bool accept = true;
        emit filesAboutToBeDropped(event->mimeData(), accept);
        if (!accept) {
            event->ignore();
            return;
        }
    }
    QListView::dragEnterEvent(event);
}

void EnvironmentListView::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class goes first because it sets the event's state itself; the drop action chosen
    // below would otherwise be overwritten.
    QListView::dragMoveEvent(event);
    if (const auto* environments
        = dynamic_cast<const EnvironmentListMimeData*>(event->mimeData())) {
        // Without a receiver these defaults stand, and the drop is a copy.
        bool accept = true;
        bool move = false;
        emit environmentsAboutToBeDropped(
            environments, entryAt(indexAt(event->pos())), accept, move);
        event->setDropAction(!accept ? Qt::IgnoreAction : move ? Qt::MoveAction : Qt::CopyAction);
    } else {
        event->setDropAction(Qt::CopyAction);
    }
}

void EnvironmentListView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    QMimeData* mimeData = m_adapter.mimeData(selected);
    if (!mimeData)
        return;
    QRect rect;
    const QPixmap pixmap
        = Libraries::View::Helpers::renderItemsToPixmap(this, selected, viewOptions(), &rect);
    // Brings the picture's rectangle into the content coordinates of m_pressPosition. With a
    // scroll offset of 300, a top edge at 20 becomes 320, and a press kept as 340 gives a hot spot
    // 20 pixels down the picture.
    rect.translate(horizontalOffset(), verticalOffset());
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data.
    drag->setMimeData(mimeData);
    drag->setPixmap(pixmap);
    drag->setHotSpot(m_pressPosition - rect.topLeft());
    // The result is not used: after a move, this view removes no rows itself.
    drag->exec(supportedActions, Qt::CopyAction);
}

} // namespace Vistrel::Viewer::View::Environments
