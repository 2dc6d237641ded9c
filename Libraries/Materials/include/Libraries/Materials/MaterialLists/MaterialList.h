#pragma once

#include <Libraries/Materials/MaterialLists/MaterialListEntry.h>

#include <QObject>

#include <vector>

namespace Libraries::Materials::MaterialLists {

/// The ordered entries a material browser view shows, with the selected
/// ones. Every change is announced by signals whose row indexes match Qt's
/// begin/end insert, remove and move notifications; `materialCountChanged`
/// follows every change of the count at once. Sorted adds put folders,
/// catalogs, multi-layered and layered materials before the rest, then
/// names ignoring case; equal entries keep their order of arrival. GUI
/// thread only; nothing throws on bad input.
class MaterialList : public QObject {
    Q_OBJECT

public:
    MaterialList();
    ~MaterialList() override;

    void addMaterial(const Descriptor::MaterialDescriptorPtr& descriptor, bool sorted, bool unique);
    void addMaterials(
        const Descriptor::MaterialDescriptorListPtr& descriptors, bool sorted, bool unique);
    void clear();
    /// Removes the first entry of each descriptor (the same or an equal one).
    void removeMaterials(const Descriptor::MaterialDescriptorListPtr& descriptors);
    /// Replaces the entries of `oldDescriptors` by new entries of
    /// `newDescriptors` (same length; a null one removes the entry), moving
    /// them to their sorted place with `sorted`.
    void updateMaterials(const Descriptor::MaterialDescriptorListPtr& oldDescriptors,
        const Descriptor::MaterialDescriptorListPtr& newDescriptors, bool sorted);
    /// Valid indexes only, in order, repeats kept; always announced.
    void setSelectedMaterials(const std::vector<int>& indexes);
    /// Asks the view to select the rows.
    void requestMaterialSelection(const std::vector<int>& indexes, bool clearPreviousSelection);

    int getMaterialCount() const { return static_cast<int>(m_materials.size()); }
    const std::vector<MaterialListEntryPtr>& getMaterials() const noexcept { return m_materials; }
    const std::vector<MaterialListEntryPtr>& getSelectedMaterials() const noexcept
    {
        return m_selectedMaterials;
    }

signals:
    void materialListAboutToBeChanged();
    void materialListChanged();
    void materialUpdated(MaterialListEntryPtr material, int index);
    void materialsAboutToBeAdded(int firstIndex, int lastIndex);
    void materialsAdded();
    void materialsAboutToBeMoved(int firstSourceIndex, int lastSourceIndex, int destinationIndex);
    void materialsMoved();
    void materialsAboutToBeRemoved(int firstIndex, int lastIndex);
    void materialsRemoved();
    void materialCountChanged();
    void sortOrderChanged();
    void selectMaterialsRequested(std::vector<int> indexes, bool clearPreviousSelection);
    void selectedMaterialsChanged();

private:
    int getInsertPosition(const MaterialListEntry& entry) const;
    int indexOfMaterial(const MaterialListEntryPtr& entry) const;
    void removeAt(int index);

    std::vector<MaterialListEntryPtr> m_materials;
    std::vector<MaterialListEntryPtr> m_selectedMaterials;
    /// The entries are known to be in sort order, so insert positions may be
    /// searched by halves; an unsorted add or update clears it.
    bool m_knownSorted = true;
};

/// Entry a sorts before entry b: entries without descriptor last, then by
/// kind (folder, catalog, multi-layered, layered combined, the rest), then
/// by name without regard to case.
bool isSortedBefore(const MaterialListEntry& a, const MaterialListEntry& b);

} // namespace Libraries::Materials::MaterialLists
