#pragma once

#include <QItemSelection>
#include <QListView>

#include <vector>

namespace Libraries::Materials::MaterialListViews {
class MaterialListMimeData;
}
namespace Libraries::Scenes::ObjectLists {
class SceneObjectList;
class SceneObjectListEntry;
} // namespace Libraries::Scenes::ObjectLists

namespace Libraries::Scenes::ObjectListViews {

class SceneObjectListAdapter;
class SceneObjectListItemDelegate;
class SceneObjectListMimeData;

/// A scene object list as a wrapping grid of thumbnail tiles. Keeps the
/// list's selection in step with its own and answers the list's selection
/// requests (making it marks the list as shown), starts drags of the
/// selected objects with a picture of them, refuses dragged files, and asks
/// its receivers through reference arguments whether dragged objects or
/// materials may be dropped: a receiver connected directly may clear
/// `accept` or set `move`. Owns its adapter and delegate; the list must
/// outlive the view. GUI thread only.
class SceneObjectListView final : public QListView {
    Q_OBJECT
public:
    explicit SceneObjectListView(ObjectLists::SceneObjectList* list);
    ~SceneObjectListView() override;

    /// Enables dragging with these actions offered.
    void setDragActions(Qt::DropActions actions);
    void setDimHiddenObjects(bool dim);
    /// `final` (the size control was released) changes nothing.
    void setThumbnailSize(int width, int height, bool final);
    SceneObjectListAdapter* getAdapter() const noexcept { return m_adapter; }

signals:
    void objectDoubleClicked(const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry);
    void objectsReselected();
    void objectsAboutToBeDropped(
        const Libraries::Scenes::ObjectListViews::SceneObjectListMimeData* mimeData,
        const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry, bool& accept,
        bool& move);
    void materialAboutToBeDropped(
        const Libraries::Materials::MaterialListViews::MaterialListMimeData* mimeData,
        const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry, bool& accept);
    /// Declared for drop targets that take files; this view refuses them.
    void filesAboutToBeDropped(const QMimeData* mimeData, bool& accept);
    void objectsDropped(const Libraries::Scenes::ObjectListViews::SceneObjectListMimeData* mimeData,
        int position, const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry);
    void materialDropped(
        const Libraries::Materials::MaterialListViews::MaterialListMimeData* mimeData,
        const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry);
    void objectsRearranged();
    void filesDropped(const QMimeData* mimeData, int position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private slots:
    void onDoubleClicked(QModelIndex index);
    void onSelectionChanged(QItemSelection selected, QItemSelection deselected);
    void onSelectObjectsRequested(
        std::vector<int> indexes, bool clearPreviousSelection, bool selectObjectsInScene);
    void onObjectsRearranged(std::vector<int> indexes);

private:
    SceneObjectListItemDelegate* objectDelegate() const;
    const ObjectLists::SceneObjectListEntry* entryAt(const QModelIndex& index) const;
    std::vector<int> selectedRows() const;
    void selectRows(const std::vector<int>& rows);

    ObjectLists::SceneObjectList* m_list;
    SceneObjectListAdapter* m_adapter;
    QPoint m_pressPosition;
};

} // namespace Libraries::Scenes::ObjectListViews
