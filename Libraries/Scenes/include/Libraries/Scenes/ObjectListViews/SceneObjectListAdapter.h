#pragma once

#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>

#include <QAbstractListModel>

#include <vector>

namespace Libraries::Materials::MaterialListViews {
class MaterialListMimeData;
}
namespace Libraries::Scenes::ObjectLists {
class SceneObjectList;
}

namespace Libraries::Scenes::ObjectListViews {

class SceneObjectListMimeData;

/// One scene object list as a flat Qt list model: one row per entry, the
/// entry pointer ("SceneObjectListEntry*") as display data, an HTML
/// description as tooltip, copies of the dragged entries as mime data. The
/// list's change signals become the model's notifications. A drop never
/// changes the list: it is reported, and the receivers act. Reads the list
/// (not owned, must outlive the adapter) at every call; GUI thread only.
class SceneObjectListAdapter final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SceneObjectListAdapter(ObjectLists::SceneObjectList* list);
    ~SceneObjectListAdapter() override;

    QModelIndex index(
        int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// The scene object format, then the material list's.
    QStringList mimeTypes() const override;
    /// Null for no indexes; otherwise a SceneObjectListMimeData the caller
    /// owns, with the entries of the valid rows (possibly none).
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    /// Reports the drop through objectsDropped, materialDropped or
    /// filesDropped; false for data it cannot take.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

    void setSupportedDragActions(Qt::DropActions actions) { m_dragActions = actions; }
    ObjectLists::SceneObjectList* getObjectList() const noexcept { return m_list; }

    /// The tooltip of an object: its name in bold, file and folder when it
    /// has a file, its size in centimetres when not all zero.
    static QString toolTipText(const Descriptor::SceneObjectDescriptor& descriptor);

signals:
    void objectsDropped(const Libraries::Scenes::ObjectListViews::SceneObjectListMimeData* mimeData,
        int position, const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry);
    void materialDropped(
        const Libraries::Materials::MaterialListViews::MaterialListMimeData* mimeData,
        const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry);
    /// Declared for views that rearrange on a drop; never emitted here.
    void objectsRearranged(std::vector<int> indexes);
    void filesDropped(const QMimeData* mimeData, int position);

private slots:
    void onObjectListAboutToBeChanged();
    void onObjectListChanged();
    void onObjectUpdated(Libraries::Scenes::ObjectLists::SceneObjectListEntryPtr object, int index);
    void onObjectsAboutToBeAdded(int firstIndex, int lastIndex);
    void onObjectsAdded();
    void onObjectsAboutToBeRemoved(int firstIndex, int lastIndex);
    void onObjectsRemoved();

private:
    ObjectLists::SceneObjectListEntry* entryAt(int row) const;

    ObjectLists::SceneObjectList* m_list;
    Qt::DropActions m_dragActions = Qt::CopyAction | Qt::MoveAction;
    Qt::DropActions m_dropActions = Qt::CopyAction | Qt::MoveAction;
    // Whether the last begin notification went out, so its end does too.
    bool m_inserting = false;
    bool m_removing = false;
};

} // namespace Libraries::Scenes::ObjectListViews
