#pragma once

#include <Libraries/Materials/MaterialLists/MaterialListEntry.h>

#include <QAbstractListModel>

#include <vector>

namespace Libraries::Materials::MaterialLists {
class MaterialList;
}

namespace Libraries::Materials::MaterialListViews {

class MaterialListMimeData;

/// One material list as a flat Qt list model: one row per entry, the entry
/// itself as display data, an HTML description as tooltip, and copies of
/// the dragged entries as mime data. The list's change signals become the
/// model's notifications. Reads the list (not owned) at every call.
class MaterialListAdapter final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MaterialListAdapter(MaterialLists::MaterialList* materialList);
    ~MaterialListAdapter() override;

    QModelIndex index(
        int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// Null for no indexes; otherwise a MaterialListMimeData the caller owns.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    MaterialLists::MaterialList* getMaterialList() const noexcept { return m_materialList; }

signals:
    // Declared for drop targets; the material list view takes no drops.
    void materialsDropped(const MaterialListMimeData* mimeData, int position,
        const MaterialLists::MaterialListEntry* entry);
    void materialsRearranged(std::vector<int> indexes);
    void filesDropped(const QMimeData* mimeData, int position);

private slots:
    void onMaterialListAboutToBeChanged();
    void onMaterialListChanged();
    void onMaterialUpdated(MaterialLists::MaterialListEntryPtr material, int index);
    void onMaterialsAboutToBeAdded(int firstIndex, int lastIndex);
    void onMaterialsAdded();
    void onMaterialsAboutToBeMoved(int firstSourceIndex, int lastSourceIndex, int destinationIndex);
    void onMaterialsMoved();
    void onMaterialsAboutToBeRemoved(int firstIndex, int lastIndex);
    void onMaterialsRemoved();

private:
    const MaterialLists::MaterialListEntryPtr* entryAt(int row) const;
    QString toolTip(const MaterialLists::MaterialListEntry& entry) const;

    MaterialLists::MaterialList* m_materialList;
    Qt::DropActions m_dragActions = Qt::CopyAction | Qt::MoveAction;
    Qt::DropActions m_dropActions = Qt::CopyAction | Qt::MoveAction;
    // Whether the last begin notification went out, so its end does too.
    bool m_inserting = false;
    bool m_moving = false;
    bool m_removing = false;
};

} // namespace Libraries::Materials::MaterialListViews
