#pragma once

#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>

#include <QObject>

#include <vector>

namespace Libraries::Scenes::ObjectLists {

/// The ordered scene objects a list shows, with the selected ones. Every
/// change of the entries is bracketed by an announcing and a completing
/// signal (indexes as Qt's begin/end insert and remove notifications take
/// them), and `objectCountChanged` is the first reaction to each
/// completion. Once a view shows the list (`setHasView`), selection
/// requests go through the view. Every descriptor passed in must be
/// non-null. GUI thread only; nothing throws but allocation.
class SceneObjectList final : public QObject {
    Q_OBJECT

public:
    SceneObjectList();
    ~SceneObjectList() override;

    const std::vector<SceneObjectListEntryPtr>& getEntries() const noexcept { return m_entries; }
    /// In the order given to setSelectedObjects; may hold entries that
    /// removeSelectedObjects took out of the list.
    const std::vector<SceneObjectListEntryPtr>& getSelectedEntries() const noexcept
    {
        return m_selectedEntries;
    }
    int getObjectCount() const noexcept { return static_cast<int>(m_entries.size()); }

    void addObject(const Descriptor::SceneObjectDescriptorPtr& descriptor);
    /// One signal pair per descriptor; `sorted` puts each at getSortedIndex.
    void addObjects(const Descriptor::SceneObjectDescriptorListPtr& descriptors, bool sorted);
    /// Inserts the block at `index` clamped to the list and returns the
    /// rows it took, in list order.
    std::vector<int> insertObjects(
        const Descriptor::SceneObjectDescriptorListPtr& descriptors, int index);
    void clear();
    /// Always announced as a reset, even when empty; keeps no selection.
    void reset();
    void clearSelection();
    /// Removes the selected entries one by one, in selection order, each
    /// with its signal pair; the selection is kept. Without receivers of
    /// those signals (or of the count) the entries go in one pass.
    void removeSelectedObjects();
    /// Through the view when there is one; without a view the selection is
    /// replaced whatever `clearPreviousSelection` says.
    void selectObjects(
        std::vector<int> indexes, bool clearPreviousSelection, bool selectObjectsInScene);
    /// Selects the valid indexes in order (repeats kept); always announced.
    void setSelectedObjects(const std::vector<int>& indexes, bool selectObjectsInScene);
    /// Announces a change of the entry of the descriptor (or of its scene
    /// object) without changing the list.
    void updateObject(const Descriptor::SceneObjectDescriptorPtr& descriptor);

    /// The first entry whose descriptor is `descriptor` or holds the same
    /// scene object; -1 when none is, or for a null descriptor.
    static int indexOf(const Descriptor::SceneObjectDescriptorPtr& descriptor,
        const std::vector<SceneObjectListEntryPtr>& entries);
    /// Where addObjects in sorted mode puts `entry`: after every name that
    /// is smaller ignoring case, before equal ones.
    int getSortedIndex(const SceneObjectListEntry& entry) const;

    bool hasView() const noexcept { return m_hasView; }
    /// Called by the view that shows this list; never undone.
    void setHasView() noexcept { m_hasView = true; }

signals:
    void objectListAboutToBeChanged();
    void objectListChanged();
    void objectUpdated(Libraries::Scenes::ObjectLists::SceneObjectListEntryPtr object, int index);
    void objectsAboutToBeAdded(int firstIndex, int lastIndex);
    void objectsAdded();
    void objectsAboutToBeRemoved(int firstIndex, int lastIndex);
    void objectsRemoved();
    void objectCountChanged();
    void selectObjectsRequested(
        std::vector<int> indexes, bool clearPreviousSelection, bool selectObjectsInScene);
    void selectedObjectsChanged(bool selectObjectsInScene = true);

private:
    SceneObjectListEntryPtr makeEntry(const Descriptor::SceneObjectDescriptorPtr& descriptor);
    /// Whether a receiver would see the list between two removals.
    bool isRemovalObserved() const;
    /// The entry's position, searched from `startRow` on and then before it;
    /// the end when it is not in the list.
    std::vector<SceneObjectListEntryPtr>::const_iterator findEntry(
        const SceneObjectListEntryPtr& entry, std::size_t startRow) const;

    std::vector<SceneObjectListEntryPtr> m_entries;
    std::vector<SceneObjectListEntryPtr> m_selectedEntries;
    bool m_hasView = false;
};

} // namespace Libraries::Scenes::ObjectLists
