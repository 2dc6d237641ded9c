/*
 * Holds the entries of an object list together with the selection, and announces changes through
 * signals. Changes to rows are enclosed by a signal before and one after, which a model needs to
 * keep its own rows right; only a removal that nobody observes goes without them. The selection
 * stores shared entries instead of row numbers, so inserting or removing rows does not make it
 * point at other objects. With a view attached, selection requests take a detour through the view.
 */
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <unordered_set>

#include <locale.h>
#include <wchar.h>

namespace Libraries::Scenes::ObjectLists {

using Descriptor::SceneObjectDescriptorListPtr;
using Descriptor::SceneObjectDescriptorPtr;

namespace {

/// The case-blind wide comparison of the classic C locale, which folds
/// only A to Z, whatever locale Qt made global.
int compareIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    // Created on the first call and kept for the life of the process, so comparing during a sorted
    // insert costs no locale setup.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return wcscasecmp_l(a.c_str(), b.c_str(), classic);
}

} // namespace

SceneObjectList::SceneObjectList()
{
    registerSceneObjectListMetaTypes();
    // The first connections of these signals: the count change is the first
    // reaction to each of them, before any later receiver (the adapter)
    // completes its own notification.
    connect(this, &SceneObjectList::objectListChanged, this, &SceneObjectList::objectCountChanged);
    connect(this, &SceneObjectList::objectsAdded, this, &SceneObjectList::objectCountChanged);
    connect(this, &SceneObjectList::objectsRemoved, this, &SceneObjectList::objectCountChanged);
}

SceneObjectList::~SceneObjectList() = default;

SceneObjectListEntryPtr SceneObjectList::makeEntry(const SceneObjectDescriptorPtr& descriptor)
{
    return std::make_shared<SceneObjectListEntry>(descriptor);
}

void SceneObjectList::addObject(const SceneObjectDescriptorPtr& descriptor)
{
    // The new row equals the old count, so it has to be read and announced before the entry is
    // appended.
    const int position = getObjectCount();
    emit objectsAboutToBeAdded(position, position);
    m_entries.push_back(makeEntry(descriptor));
    emit objectsAdded();
}

void SceneObjectList::addObjects(const SceneObjectDescriptorListPtr& descriptors, bool sorted)
{
    if (!descriptors)
        return;
    // Objects go in one at a time, because each sorted position depends on the entries inserted
    // before it.
    for (const SceneObjectDescriptorPtr& descriptor : *descriptors) {
        SceneObjectListEntryPtr entry = makeEntry(descriptor);
        const int position = sorted ? getSortedIndex(*entry) : getObjectCount();
        emit objectsAboutToBeAdded(position, position);
        m_entries.insert(m_entries.begin() + position, std::move(entry));
        emit objectsAdded();
    }
}

int SceneObjectList::getSortedIndex(const SceneObjectListEntry& entry) const
{
    // The entry, and each entry it is compared with, must have a descriptor.
    const std::wstring& name = entry.getDescriptor()->name;
    // Searches from the end for the last name that sorts before the new one and returns the place
    // behind it. With apple, Car, dog in the list, a new CAR passes dog and its equal Car, stops
    // at apple and gets 1, so it lands ahead of names equal to it. Without a smaller name it goes
    // to the front.
    for (int i = getObjectCount() - 1; i >= 0; --i) {
        if (compareIgnoringCase(name, m_entries[static_cast<std::size_t>(i)]->getDescriptor()->name)
            > 0)
            return i + 1;
    }
    return 0;
}

std::vector<int> SceneObjectList::insertObjects(
    const SceneObjectDescriptorListPtr& descriptors, int index)
{
    // An index outside the list is moved to the nearest end: in a list of 4, -1 becomes 0 and 9
    // becomes 4.
    const int first = std::clamp(index, 0, getObjectCount());
    if (!descriptors || descriptors->empty())
        return {};
    const int count = static_cast<int>(descriptors->size());
    std::vector<int> positions;
    positions.reserve(descriptors->size());
    // The whole block is announced once, with an inclusive last row: three objects at index 2 are
    // announced as rows 2 to 4, and 2, 3, 4 are returned.
    emit objectsAboutToBeAdded(first, first + count - 1);
    std::vector<SceneObjectListEntryPtr> block;
    block.reserve(descriptors->size());
    for (const SceneObjectDescriptorPtr& descriptor : *descriptors) {
        positions.push_back(first + static_cast<int>(block.size()));
        block.push_back(makeEntry(descriptor));
    }
    m_entries.insert(m_entries.begin() + first, block.begin(), block.end());
    emit objectsAdded();
    return positions;
}

void SceneObjectList::clear()
{
    if (!m_entries.empty()) {
        emit objectListAboutToBeChanged();
        m_entries.clear();
        emit objectListChanged();
    }
    // Tested only after objectListChanged, so if a receiver has already emptied the selection, no
    // second signal follows. Until then receivers still see the old selection.
    if (!m_selectedEntries.empty()) {
        m_selectedEntries.clear();
        emit selectedObjectsChanged(true);
    }
}

void SceneObjectList::reset()
{
    // Unlike clear, this signals even for an empty list, and drops the selection without a
    // selectedObjectsChanged.
    emit objectListAboutToBeChanged();
    m_entries.clear();
    m_selectedEntries.clear();
    emit objectListChanged();
}

void SceneObjectList::clearSelection()
{
    if (m_selectedEntries.empty())
        return;
    m_selectedEntries.clear();
    emit selectedObjectsChanged(true);
}

void SceneObjectList::removeSelectedObjects()
{
    if (m_selectedEntries.empty())
        return;
    if (!isRemovalObserved()) {
        // Nobody can see the list between two removals: take every entry
        // out in one pass instead of closing the gap behind each.
        std::unordered_set<const SceneObjectListEntry*> selected;
        // Plain pointers suffice, since m_selectedEntries keeps these entries alive throughout.
        selected.reserve(m_selectedEntries.size());
        for (const SceneObjectListEntryPtr& entry : m_selectedEntries)
            selected.insert(entry.get());
        std::erase_if(m_entries,
            [&](const SceneObjectListEntryPtr& entry) { return selected.count(entry.get()) > 0; });
        return;
    }
    // A receiver may change the selection or the entries meanwhile.
    const std::vector<SceneObjectListEntryPtr> selected = m_selectedEntries;
    // After a removal the next entry moves up into the same row, so the search resumes there. With
    // rows 2, 3 and 7 selected, the announced rows are 2, 2 and 5.
    std::size_t lastRow = 0;
    for (const SceneObjectListEntryPtr& entry : selected) {
        const auto found = findEntry(entry, lastRow);
        // An entry that a receiver has already taken out is skipped.
        if (found == m_entries.end())
            continue;
        const int row = static_cast<int>(found - m_entries.begin());
        emit objectsAboutToBeRemoved(row, row);
        m_entries.erase(m_entries.begin() + row);
        emit objectsRemoved();
        lastRow = static_cast<std::size_t>(row);
    }
}

bool SceneObjectList::isRemovalObserved() const
{
    // objectsRemoved always reaches objectCountChanged through the
    // constructor's connection.
    return receivers(SIGNAL(objectsAboutToBeRemoved(int, int))) > 0
        || receivers(SIGNAL(objectsRemoved())) > 1 || receivers(SIGNAL(objectCountChanged())) > 0;
}

std::vector<SceneObjectListEntryPtr>::const_iterator SceneObjectList::findEntry(
    const SceneObjectListEntryPtr& entry, std::size_t startRow) const
{
    // Every entry is in the list at most once, so the search may begin
    // anywhere; a selection in row order finds each entry a few rows after
    // the previous one.
    const auto start
        = m_entries.begin() + static_cast<std::ptrdiff_t>(std::min(startRow, m_entries.size()));
    const auto found = std::find(start, m_entries.end(), entry);
    if (found != m_entries.end())
        return found;
    const auto before = std::find(m_entries.begin(), start, entry);
    // The second search stops at start, so arriving there means that the entry is nowhere in the
    // list.
    return before == start ? m_entries.end() : before;
}

void SceneObjectList::selectObjects(
    std::vector<int> indexes, bool clearPreviousSelection, bool selectObjectsInScene)
{
    // The view applies the request to its own selection and then calls setSelectedObjects itself;
    // without a view that call is made directly.
    if (m_hasView)
        emit selectObjectsRequested(
            std::move(indexes), clearPreviousSelection, selectObjectsInScene);
    else
        setSelectedObjects(indexes, selectObjectsInScene);
}

void SceneObjectList::setSelectedObjects(const std::vector<int>& indexes, bool selectObjectsInScene)
{
    // Indexes outside the list are dropped silently, the given order is kept, and a repeated index
    // is stored twice. The signal follows even if the selection comes out the same.
    m_selectedEntries.clear();
    for (const int index : indexes)
        if (index >= 0 && index < getObjectCount())
            m_selectedEntries.push_back(m_entries[static_cast<std::size_t>(index)]);
    emit selectedObjectsChanged(selectObjectsInScene);
}

void SceneObjectList::updateObject(const SceneObjectDescriptorPtr& descriptor)
{
    if (!descriptor)
        return;
    const int row = indexOf(descriptor, m_entries);
    if (row >= 0)
        emit objectUpdated(m_entries[static_cast<std::size_t>(row)], row);
}

int SceneObjectList::indexOf(
    const SceneObjectDescriptorPtr& descriptor, const std::vector<SceneObjectListEntryPtr>& entries)
{
    if (!descriptor)
        return -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SceneObjectDescriptorPtr& other = entries[i]->getDescriptor();
        // Besides the very same descriptor, another descriptor of the same object matches, so a
        // fresh one still finds its row. The first match wins.
        if (other == descriptor || (other && descriptor->isSameObject(*other)))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace Libraries::Scenes::ObjectLists
