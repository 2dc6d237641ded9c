/*
 * Keeps the ordered entries of a material list and the subset that is selected, and announces
 * changes by signals. Adding, removing, moving and clearing send one signal before m_materials
 * changes and one after it, so a model on top can bracket its own row updates; the order of these
 * steps must be kept. m_knownSorted is true only while the entries are known to follow
 * isSortedBefore, and it lets getInsertPosition use a binary search. Code that may break the order
 * has to reset it. Selected entries are shared with m_materials, and updateMaterials replaces them
 * in both places.
 */
#include <Libraries/Materials/MaterialLists/MaterialList.h>

#include <algorithm>
#include <cstddef>
#include <locale>

namespace Libraries::Materials::MaterialLists {

using Descriptor::MaterialDescriptor;
using Descriptor::MaterialDescriptorListPtr;
using Descriptor::MaterialDescriptorPtr;

namespace {

int rankOf(std::int32_t typeCode)
{
    switch (typeCode) {
    case MaterialDescriptor::FileSystemFolder:
        return 1;
    case MaterialDescriptor::MaterialCatalog:
        return 2;
    case MaterialDescriptor::MultiLayeredMaterial:
        return 3;
    case MaterialDescriptor::LayeredCombinedMaterial:
        return 4;
    // All other types share one rank and are therefore mixed and ordered by name alone.
    default:
        return 5;
    }
}

int compareIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    // This is the global locale at the time of the call. Changing it can alter the order that
    // m_knownSorted vouches for.
    const std::locale locale;
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const wchar_t x = std::tolower(a[i], locale);
        const wchar_t y = std::tolower(b[i], locale);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With equal beginnings the shorter name goes first: "Oak" against "oak 2" matches over three
    // characters and gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

/// The first entry whose descriptor is `descriptor` or one it equals.
int findDescriptor(
    const MaterialDescriptorPtr& descriptor, const std::vector<MaterialListEntryPtr>& entries)
{
    if (!descriptor)
        return -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MaterialDescriptorPtr& other = entries[i]->getDescriptor();
        if (other == descriptor || descriptor->equals(other.get()))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

bool isSortedBefore(const MaterialListEntry& a, const MaterialListEntry& b)
{
    const MaterialDescriptorPtr& first = a.getDescriptor();
    const MaterialDescriptorPtr& second = b.getDescriptor();
    // Entries without a descriptor go last. Two of them count as equal, which keeps this a strict
    // ordering as std::upper_bound needs. Otherwise rank decides before name: a folder "z"
    // precedes a catalog "a".
    if (!first)
        return false;
    if (!second)
        return true;
    if (first->getTypeCode() != second->getTypeCode()) {
        const int firstRank = rankOf(first->getTypeCode());
        const int secondRank = rankOf(second->getTypeCode());
        if (firstRank != secondRank)
            return firstRank < secondRank;
    }
    return compareIgnoringCase(first->getName(), second->getName()) < 0;
}

MaterialList::MaterialList()
{
    registerMaterialListMetaTypes();
    // The first connections of these signals: the count change follows each
    // of them before any later receiver hears of it.
    connect(this, &MaterialList::materialListChanged, this, &MaterialList::materialCountChanged);
    connect(this, &MaterialList::materialsAdded, this, &MaterialList::materialCountChanged);
    connect(this, &MaterialList::materialsRemoved, this, &MaterialList::materialCountChanged);
}

MaterialList::~MaterialList() = default;

int MaterialList::getInsertPosition(const MaterialListEntry& entry) const
{
    const auto before = [](const MaterialListEntry& e, const MaterialListEntryPtr& other) {
        return isSortedBefore(e, *other);
    };
    if (m_knownSorted) {
        // In sort order the entries that `entry` sorts before form the tail:
        // the first of them is the position the backward search finds.
        return static_cast<int>(
            std::upper_bound(m_materials.begin(), m_materials.end(), entry, before)
            - m_materials.begin());
    }
    // Without a known order a binary search is not valid, so this walks back to the last entry
    // that the new one does not sort before. For b, d, a and a new c it stops at a and returns 3.
    // Both searches place an entry after its equals: c into a, c, c, e gives 3.
    for (int i = static_cast<int>(m_materials.size()) - 1; i >= 0; --i) {
        if (!isSortedBefore(entry, *m_materials[static_cast<std::size_t>(i)]))
            return i + 1;
    }
    return 0;
}

int MaterialList::indexOfMaterial(const MaterialListEntryPtr& entry) const
{
    for (std::size_t i = 0; i < m_materials.size(); ++i) {
        const MaterialListEntryPtr& other = m_materials[i];
        // The entry must not be null. Without a descriptor it can match only by being the same
        // object.
        if (other == entry
            || (entry->getDescriptor()
                && entry->getDescriptor()->equals(other->getDescriptor().get())))
            return static_cast<int>(i);
    }
    return -1;
}

void MaterialList::addMaterial(const MaterialDescriptorPtr& descriptor, bool sorted, bool unique)
{
    auto entry = std::make_shared<MaterialListEntry>(descriptor);
    // A duplicate is dropped before any signal goes out. The entry was only just created, so one
    // without a descriptor never counts as a duplicate.
    if (unique && indexOfMaterial(entry) >= 0)
        return;
    const int position = sorted ? getInsertPosition(*entry) : getMaterialCount();
    // While the list is sorted, comparing with the last entry is enough to tell whether appending
    // keeps the order.
    if (!sorted && !m_materials.empty() && isSortedBefore(*entry, *m_materials.back()))
        m_knownSorted = false;
    emit materialsAboutToBeAdded(position, position);
    m_materials.insert(m_materials.begin() + position, std::move(entry));
    emit materialsAdded();
}

void MaterialList::addMaterials(
    const MaterialDescriptorListPtr& descriptors, bool sorted, bool unique)
{
    if (!descriptors)
        return;
    // Each entry is in the list before the next is checked, so unique also catches repeats within
    // the given descriptors.
    for (const MaterialDescriptorPtr& descriptor : *descriptors)
        addMaterial(descriptor, sorted, unique);
}

void MaterialList::clear()
{
    if (!m_materials.empty()) {
        emit materialListAboutToBeChanged();
        m_materials.clear();
        m_knownSorted = true;
        emit materialListChanged();
    }
    // Checked on its own, because the selection can still hold entries after m_materials has
    // become empty.
    if (!m_selectedMaterials.empty()) {
        m_selectedMaterials.clear();
        emit selectedMaterialsChanged();
    }
}

void MaterialList::removeAt(int index)
{
    // The index must be valid. Taking an entry out cannot break the order, so m_knownSorted stays
    // as it is.
    emit materialsAboutToBeRemoved(index, index);
    m_materials.erase(m_materials.begin() + index);
    emit materialsRemoved();
}

void MaterialList::removeMaterials(const MaterialDescriptorListPtr& descriptors)
{
    if (!descriptors)
        return;
    for (const MaterialDescriptorPtr& descriptor : *descriptors) {
        // Looked up anew for each descriptor, since every removal shifts the later positions. One
        // descriptor removes at most one entry.
        const int index = findDescriptor(descriptor, m_materials);
        if (index >= 0)
            removeAt(index);
    }
}

void MaterialList::updateMaterials(const MaterialDescriptorListPtr& oldDescriptors,
    const MaterialDescriptorListPtr& newDescriptors, bool sorted)
{
    if (!oldDescriptors || !newDescriptors || oldDescriptors->size() != newDescriptors->size()
        || oldDescriptors->empty())
        return;
    bool selectionChanged = false;
    bool orderChanged = false;
    for (std::size_t k = 0; k < oldDescriptors->size(); ++k) {
        const int i = findDescriptor((*oldDescriptors)[k], m_materials);
        // Both positions are found before anything changes, as the old descriptor may match
        // nothing after the replacement.
        const int s = findDescriptor((*oldDescriptors)[k], m_selectedMaterials);
        if (i < 0)
            continue;
        const MaterialDescriptorPtr& replacement = (*newDescriptors)[k];
        if (!replacement) {
            removeAt(i);
            continue;
        }
        auto entry = std::make_shared<MaterialListEntry>(replacement);
        bool moved = false;
        if (sorted) {
            const int p = getInsertPosition(*entry);
            orderChanged = orderChanged || p != i;
            // p counts with the old entry still in place, so i and i + 1 both mean that it stays
            // where it is. Moving from 1 to p = 4 erases at 1 and inserts at 3, as the later
            // entries have slipped down by one. The signal carries the uncorrected 4, the way Qt's
            // beginMoveRows counts.
            if (p != i && p != i + 1) {
                emit materialsAboutToBeMoved(i, i, p);
                m_materials.erase(m_materials.begin() + i);
                m_materials.insert(m_materials.begin() + (p > i ? p - 1 : p), entry);
                emit materialsMoved();
                moved = true;
            }
        } else {
            // Replaced where it stood: its new name may break the order.
            m_knownSorted = false;
        }
        if (!moved) {
            m_materials[static_cast<std::size_t>(i)] = entry;
            emit materialUpdated(entry, i);
        }
        // Receivers of the signals above may have set a shorter selection meanwhile, so s is
        // checked against the size again.
        if (s >= 0 && static_cast<std::size_t>(s) < m_selectedMaterials.size()) {
            m_selectedMaterials[static_cast<std::size_t>(s)] = entry;
            selectionChanged = true;
        }
    }
    if (selectionChanged)
        emit selectedMaterialsChanged();
    if (orderChanged)
        emit sortOrderChanged();
}

void MaterialList::setSelectedMaterials(const std::vector<int>& indexes)
{
    m_selectedMaterials.clear();
    for (const int index : indexes) {
        // Indexes out of range are dropped silently; the others keep the order given. The signal
        // follows even if the selection is the same as before.
        if (index >= 0 && index < getMaterialCount())
            m_selectedMaterials.push_back(m_materials[static_cast<std::size_t>(index)]);
    }
    emit selectedMaterialsChanged();
}

void MaterialList::requestMaterialSelection(
    const std::vector<int>& indexes, bool clearPreviousSelection)
{
    // m_selectedMaterials is not touched here. It changes when a connected view has selected the
    // rows and calls setSelectedMaterials.
    emit selectMaterialsRequested(indexes, clearPreviousSelection);
}

} // namespace Libraries::Materials::MaterialLists
