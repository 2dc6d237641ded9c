/*
 * Shows a MaterialList as thumbnail tiles and keeps the Qt selection and the list's own selection
 * in step. A selection made here reaches the list through passSelectionToList; a request from the
 * list arrives as selectMaterialsRequested, selects rows here and then goes back the same way. The
 * adapter is the model between the two, and its reports of drops and rearranged rows are relayed
 * as signals of the view. Appearance settings are handed to the item delegate. A mouse press
 * records m_pressPosition, which startDrag later needs to place the drag pixmap under the cursor.
 */
#include <Libraries/Materials/MaterialListViews/MaterialListView.h>

#include <Libraries/View/Helpers/ThumbnailListViews.h>

#include <Libraries/Materials/MaterialListViews/MaterialListAdapter.h>
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/View/Helpers/ItemPixmaps.h>
#include <Libraries/View/Helpers/ScreenHelper.h>

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace Libraries::Materials::MaterialListViews {

using MaterialLists::MaterialList;
using MaterialLists::MaterialListEntryPtr;

namespace {

std::vector<int> rowsOf(const QModelIndexList& indexes)
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(indexes.size()));
    for (const QModelIndex& index : indexes)
        rows.push_back(index.row());
    return rows;
}

} // namespace

MaterialListView::MaterialListView(MaterialList* materialList, QAbstractItemDelegate* delegate)
    : QListView(nullptr)
    , m_materialList(materialList)
    , m_adapter(new MaterialListAdapter(materialList))
    , m_screenObserver(this, nullptr)
{
    // The default delegate is a child of the view and dies with it. setItemDelegate takes no
    // ownership, so a delegate passed in stays the caller's to delete.
    if (!delegate)
        delegate = new MaterialListItemDelegate(this);
    Libraries::View::Helpers::setUpThumbnailListView(this);
    setItemDelegate(delegate);
    setModel(m_adapter);

    connect(this, &QAbstractItemView::doubleClicked, this, &MaterialListView::onDoubleClicked);
    // Must follow setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the wrong object.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &MaterialListView::onSelectionChanged);
    connect(m_materialList, &MaterialList::selectMaterialsRequested, this,
        &MaterialListView::onSelectMaterialsRequested);
    connect(m_materialList, &MaterialList::sortOrderChanged, this,
        &MaterialListView::onSortOrderChanged);
    connect(m_adapter, &MaterialListAdapter::materialsRearranged, this,
        &MaterialListView::onMaterialsRearranged);
    connect(m_adapter, &MaterialListAdapter::materialsDropped, this,
        &MaterialListView::materialsDropped);
    connect(m_adapter, &MaterialListAdapter::filesDropped, this, &MaterialListView::filesDropped);
    connect(&m_screenObserver, &View::Helpers::ScreenObserver::screenChanged, this,
        &MaterialListView::onScreenChanged);
}

MaterialListView::~MaterialListView()
{
    // The view is detached first, so that it holds no pointer to the adapter when that is deleted.
    setModel(nullptr);
    delete m_adapter;
}

QSize MaterialListView::sizeHint() const
{
    return { QAbstractScrollArea::sizeHint().width(), 0 };
}

MaterialListItemDelegate* MaterialListView::materialDelegate() const
{
    // Null when the constructor was given a delegate of another class; the setters below then do
    // nothing.
    return qobject_cast<MaterialListItemDelegate*>(itemDelegate());
}

void MaterialListView::setThumbnailSize(int width, int height, bool final)
{
    if (MaterialListItemDelegate* delegate = materialDelegate()) {
        delegate->setThumbnailSize(width, height, final);
        // Tile sizes have changed, so the view must lay out its items again. The other setters
        // leave sizes alone and skip this.
        emit m_adapter->layoutChanged();
    }
}

void MaterialListView::setQuadraticThumbnailSize(int size, bool final)
{
    setThumbnailSize(size, size, final);
}

void MaterialListView::setBackgroundImage(BackgroundImageType backgroundImage)
{
    if (MaterialListItemDelegate* delegate = materialDelegate()) {
        delegate->setBackgroundImage(backgroundImage);
        update();
    }
}

void MaterialListView::setThumbnailType(
    Thumbnails::EThumbnailType thumbnailType, Thumbnails::EThumbnailType alternativeThumbnailType)
{
    if (MaterialListItemDelegate* delegate = materialDelegate()) {
        delegate->setThumbnailType(thumbnailType, alternativeThumbnailType);
        update();
    }
}

void MaterialListView::setThumbnailType(Thumbnails::EThumbnailType thumbnailType)
{
    setThumbnailType(thumbnailType, Thumbnails::EThumbnailType());
}

void MaterialListView::setThumbnailIlluminant(lumf::resource::Illuminant thumbnailIlluminant)
{
    if (MaterialListItemDelegate* delegate = materialDelegate()) {
        delegate->setThumbnailIlluminant(thumbnailIlluminant);
        update();
    }
}

void MaterialListView::passSelectionToList()
{
    // Sends the whole selection rather than the change, so the list never has to merge
    // differences.
    m_materialList->setSelectedMaterials(rowsOf(selectionModel()->selectedIndexes()));
}

void MaterialListView::onSelectionChanged(QItemSelection, QItemSelection)
{
    passSelectionToList();
}

void MaterialListView::selectRows(const std::vector<int>& rows, bool clearPreviousSelection)
{
    if (clearPreviousSelection)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    // Select adds to what is already selected, and each call also moves the current index: rows
    // {2, 5} end with both selected and 5 current. The list may hear of intermediate selections on
    // the way, as each change is passed on by onSelectionChanged.
    for (const int row : rows)
        selectionModel()->setCurrentIndex(m_adapter->index(row, 0), QItemSelectionModel::Select);
}

void MaterialListView::onSelectMaterialsRequested(
    std::vector<int> indexes, bool clearPreviousSelection)
{
    selectRows(indexes, clearPreviousSelection);
    // If the requested rows were selected already, no selectionChanged is sent; this call makes
    // sure the list is told in that case too.
    passSelectionToList();
}

void MaterialListView::onSortOrderChanged()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        scrollTo(selected.front(), QAbstractItemView::EnsureVisible);
}

void MaterialListView::onDoubleClicked(QModelIndex index)
{
    // The local shared pointer keeps the entry alive while receivers use the raw pointer; a
    // receiver that needs it longer must not just store that pointer.
    const MaterialListEntryPtr entry
        = m_adapter->data(index, Qt::DisplayRole).value<MaterialListEntryPtr>();
    emit materialDoubleClicked(entry.get());
}

void MaterialListView::onMaterialsRearranged(std::vector<int> indexes)
{
    selectRows(indexes, true);
    emit materialsRearranged();
    // The tiles have moved under the cursor, so the old hover state is dropped once the current
    // event handling has returned. With this as context, the timer does nothing if the view is
    // gone by then.
    QTimer::singleShot(1, this, [this] {
        QHoverEvent leave(QEvent::HoverLeave, QPointF(), QPointF());
        QApplication::sendEvent(viewport(), &leave);
    });
}

void MaterialListView::onScreenChanged(QScreen* screen)
{
    if (MaterialListItemDelegate* delegate = materialDelegate())
        delegate->setDisplayColorSpace(
            View::Helpers::ScreenHelper::forScreen(screen)->getColorSpace());
}

void MaterialListView::mousePressEvent(QMouseEvent* event)
{
    // Stored in content coordinates, so it stays right if the view scrolls before the drag starts:
    // a press at y 40 with the bar at 200 gives 240.
    m_pressPosition
        = event->pos() + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QModelIndexList before = selectionModel()->selectedIndexes();
    // Qt clears the selection of a press on empty space only at the release,
    // so such a press must not count as choosing the same tiles again.
    const bool onTile = indexAt(event->pos()).isValid();
    QListView::mousePressEvent(event);
    // Covers the press that changes nothing and so triggers no selectionChanged.
    if (onTile && !before.isEmpty() && selectionModel()->selectedIndexes() == before)
        emit materialsReselected();
}

void MaterialListView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    QMimeData* mimeData = m_adapter->mimeData(selected);
    if (!mimeData)
        return;
    MaterialListItemDelegate* delegate = materialDelegate();
    const BackgroundImageType background
        = delegate ? delegate->getBackgroundImage() : NoBackgroundImage;
    // The background is switched off only while the pixmap is rendered, then restored, so the
    // dragged tiles appear without it.
    if (delegate)
        delegate->setBackgroundImage(NoBackgroundImage);
    QRect rect;
    const QPixmap pixmap = View::Helpers::renderItemsToPixmap(this, selected, viewOptions(), &rect);
    if (delegate)
        delegate->setBackgroundImage(background);
    // Brings the rectangle into the coordinates of m_pressPosition. A tile top at y 10, scrolled
    // by 200, becomes 210; with a press at 240 the hot spot lies 30 below the pixmap's top.
    rect.translate(horizontalOffset(), verticalOffset());

    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data.
    drag->setMimeData(mimeData);
    drag->setPixmap(pixmap);
    drag->setHotSpot(m_pressPosition - rect.topLeft());
    // Blocks until the drop or cancel. The result is ignored, so the view removes no rows itself
    // after a move.
    drag->exec(supportedActions, Qt::CopyAction);
    QTimer::singleShot(0, this, &MaterialListView::refreshHover);
}

void MaterialListView::refreshHover()
{
    const QPoint position = mapFromGlobal(QCursor::pos());
    if (rect().contains(position)) {
        // The viewport may have missed cursor movement during the drag, so enter and move are
        // replayed at the present position.
        QHoverEvent enter(QEvent::HoverEnter, position, position);
        QApplication::sendEvent(viewport(), &enter);
        QHoverEvent move(QEvent::HoverMove, position, position);
        QApplication::sendEvent(viewport(), &move);
    } else {
        QHoverEvent leave(QEvent::HoverLeave, QPointF(), QPointF());
        QApplication::sendEvent(viewport(), &leave);
    }
}

} // namespace Libraries::Materials::MaterialListViews
