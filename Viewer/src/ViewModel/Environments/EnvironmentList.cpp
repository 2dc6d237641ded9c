/*
 * Keeps the environment entries shown to the user, together with the selection, and announces
 * changes through Qt signals. Sorted additions look up their place and then go through
 * insertEntry(), as plain appends do. That method also maintains m_ordered, which tells whether
 * the fast search may be used. The selection holds entries rather than indexes, so later
 * insertions do not shift it.
 */
#include <Viewer/ViewModel/Environments/EnvironmentList.h>

#include <algorithm>
#include <cwctype>

namespace Vistrel::Viewer::ViewModel::Environments {

using Control::Environments::EnvironmentDescriptorListPtr;
using Control::Environments::EnvironmentDescriptorPtr;

int compareNamesIgnoringCase(const std::wstring& left, const std::wstring& right)
{
    // A fold to upper case would put '_' (between the two alphabets) after
    // the letters, and "a_b" after "ab".
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const std::wint_t a = std::towlower(static_cast<std::wint_t>(left[i]));
        const std::wint_t b = std::towlower(static_cast<std::wint_t>(right[i]));
        // The first differing character decides: "a_b" and "ab" differ at index 1, where '_' (95)
        // is less than 'b' (98), so the result is -1.
        if (a != b)
            return a < b ? -1 : 1;
    }
    // One name is the start of the other, so the shorter goes first: "Sky" before "Sky 2". "Sky"
    // and "sky" give 0.
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

namespace {

/// The list's order: maps before point lights, then names ignoring case.
bool goesBefore(const EnvironmentListEntry& left, const EnvironmentListEntry& right)
{
    // Both entries must hold a descriptor, as it is dereferenced here.
    const auto& a = *left.getDescriptor();
    const auto& b = *right.getDescriptor();
    if (a.isPointLight != b.isPointLight)
        return !a.isPointLight;
    return compareNamesIgnoringCase(a.name, b.name) < 0;
}

} // namespace

EnvironmentList::EnvironmentList()
    : QObject(nullptr)
{
    registerEnvironmentListMetaTypes();
    // Replacing, adding and removing all lead to environmentCountChanged, so a listener interested
    // in the count needs only that signal.
    connect(this, &EnvironmentList::environmentListChanged, this,
        &EnvironmentList::environmentCountChanged);
    connect(
        this, &EnvironmentList::environmentsAdded, this, &EnvironmentList::environmentCountChanged);
    connect(this, &EnvironmentList::environmentsRemoved, this,
        &EnvironmentList::environmentCountChanged);
}

EnvironmentList::~EnvironmentList() = default;

const EnvironmentListEntryPtr& EnvironmentList::getEnvironment(int index) const
{
    // at() throws std::out_of_range for a bad index. A negative one becomes a huge unsigned value
    // and is caught in the same way.
    return m_entries.at(static_cast<std::size_t>(index));
}

// The position must lie between 0 and the current count, where the count itself means appending.
void EnvironmentList::insertEntry(int position, EnvironmentListEntryPtr entry)
{
    const auto at = m_entries.begin() + position;
    // Comparing with the two neighbours is enough, since the rest was in order before. Appending a
    // map behind a point light clears the flag, for example, and it stays cleared until clear()
    // empties the list.
    if ((at != m_entries.begin() && goesBefore(*entry, **(at - 1)))
        || (at != m_entries.end() && goesBefore(**at, *entry)))
        m_ordered = false;
    // The two signals enclose the change, and the range names one row because entries go in one at
    // a time.
    emit environmentsAboutToBeAdded(position, position);
    m_entries.insert(m_entries.begin() + position, std::move(entry));
    emit environmentsAdded();
}

void EnvironmentList::addEnvironment(const EnvironmentDescriptorPtr& descriptor)
{
    insertEntry(getEnvironmentCount(), std::make_shared<EnvironmentListEntry>(descriptor));
}

void EnvironmentList::addEnvironments(const EnvironmentDescriptorListPtr& descriptors, bool sorted)
{
    for (const EnvironmentDescriptorPtr& descriptor : *descriptors) {
        auto entry = std::make_shared<EnvironmentListEntry>(descriptor);
        // Worked out before the entry is moved away in the next step. Without sorting, the entry
        // goes to the end whatever its name.
        const int position = sorted ? findInsertPosition(*entry) : getEnvironmentCount();
        insertEntry(position, std::move(entry));
    }
}

int EnvironmentList::findInsertPosition(const EnvironmentListEntry& entry) const
{
    // In an ordered list the scan below ends just after the last entry that
    // does not go after the new one: a binary search finds the same place,
    // which keeps a listing of thousands of maps from comparing each new
    // name with half the list.
    if (m_ordered) {
        // Finds the first entry that the new one goes before. With the maps "Beach" and "Forest"
        // and then a point light, "desert" gets position 1. A name equal to an existing one lands
        // behind it.
        const auto place = std::upper_bound(m_entries.begin(), m_entries.end(), entry,
            [](const EnvironmentListEntry& added, const EnvironmentListEntryPtr& existing) {
                return goesBefore(added, *existing);
            });
        return static_cast<int>(place - m_entries.begin());
    }
    const auto& added = *entry.getDescriptor();
    // The backward scan serves a list that is out of order. For the maps "Forest" and "Beach"
    // followed by a point light, "Desert" skips the light, stops at "Beach" and gets position 2.
    for (int index = getEnvironmentCount() - 1; index >= 0; --index) {
        const auto& existing = *m_entries[static_cast<std::size_t>(index)]->getDescriptor();
        if (!added.isPointLight && existing.isPointLight)
            continue;
        if (added.isPointLight && !existing.isPointLight)
            return index + 1;
        if (compareNamesIgnoringCase(added.name, existing.name) >= 0)
            return index + 1;
    }
    // Reached when the list is empty or no entry stopped the scan, so the new entry goes to the
    // front.
    return 0;
}

void EnvironmentList::clear()
{
    if (!m_entries.empty()) {
        emit environmentListAboutToBeChanged();
        m_entries.clear();
        // An empty list counts as ordered, so the binary search is available again.
        m_ordered = true;
        emit environmentListChanged();
    }
    if (!m_selection.empty()) {
        m_selection.clear();
        emit selectedEnvironmentsChanged();
    }
}

// Indexes outside the list are dropped silently, and the signal is sent even if nothing remains
// selected.
void EnvironmentList::setSelectedEnvironments(std::vector<int> indexes)
{
    m_selection.clear();
    for (const int index : indexes) {
        if (index >= 0 && index < getEnvironmentCount())
            m_selection.push_back(m_entries[static_cast<std::size_t>(index)]);
    }
    emit selectedEnvironmentsChanged();
}

} // namespace Vistrel::Viewer::ViewModel::Environments
