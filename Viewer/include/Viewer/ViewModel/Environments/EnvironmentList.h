#pragma once

#include <Viewer/ViewModel/Environments/EnvironmentListEntry.h>

#include <QObject>

#include <string>
#include <vector>

namespace Vistrel::Viewer::ViewModel::Environments {

/// The model of the environments side bar: the entries in display order and
/// the selection in the order it was made (the same entry objects). With
/// sorting on, a new entry goes after every entry whose name is less or
/// equal ignoring case, and point-light entries after all map entries. Each
/// change is announced by fine-grained signals, one insertion at a time.
/// The list does not check its arguments: callers pass no null descriptor.
/// GUI thread only; no locks.
class EnvironmentList final : public QObject {
    Q_OBJECT

public:
    EnvironmentList();
    ~EnvironmentList() override;

    /// Appends one entry for the descriptor.
    void addEnvironment(const Control::Environments::EnvironmentDescriptorPtr& descriptor);
    /// One entry per descriptor, in list order, each at its sorted place
    /// when `sorted`, else at the end.
    void addEnvironments(
        const Control::Environments::EnvironmentDescriptorListPtr& descriptors, bool sorted);
    /// Drops the entries, then the selection; nothing is announced for what
    /// was empty already.
    void clear();
    /// The entries at the given indexes, in that order; indexes out of range
    /// are skipped. Announced also when nothing changed.
    void setSelectedEnvironments(std::vector<int> indexes);

    int getEnvironmentCount() const noexcept { return static_cast<int>(m_entries.size()); }
    /// The entry at `index`; the index must be in range.
    const EnvironmentListEntryPtr& getEnvironment(int index) const;
    const std::vector<EnvironmentListEntryPtr>& getEnvironments() const noexcept
    {
        return m_entries;
    }
    const std::vector<EnvironmentListEntryPtr>& getSelectedEnvironments() const noexcept
    {
        return m_selection;
    }

    /// The place a sorted insertion gives `entry` among the current entries.
    int findInsertPosition(const EnvironmentListEntry& entry) const;

signals:
    void environmentListAboutToBeChanged();
    void environmentListChanged();
    /// Never emitted by the list itself; for owners that change an entry.
    void environmentUpdated(
        Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntryPtr environment, int index);
    void environmentsAboutToBeAdded(int firstIndex, int lastIndex);
    void environmentsAdded();
    /// Never emitted by the list itself; for owners that remove entries.
    void environmentsAboutToBeRemoved(int firstIndex, int lastIndex);
    void environmentsRemoved();
    /// Follows every environmentListChanged, environmentsAdded and
    /// environmentsRemoved.
    void environmentCountChanged();
    /// Asks the views to select these rows; the list's own operations never
    /// emit it.
    void selectEnvironmentsRequested(std::vector<int> indexes, bool clearPreviousSelection);
    void selectedEnvironmentsChanged();

private:
    void insertEntry(int position, EnvironmentListEntryPtr entry);

    std::vector<EnvironmentListEntryPtr> m_entries;
    std::vector<EnvironmentListEntryPtr> m_selection;
    // Whether the entries are in the list's order, as they are unless an
    // unsorted insertion broke it; then insert positions come from a scan.
    bool m_ordered = true;
};

/// Compares two names ignoring case as the list orders them: character by
/// character after a fold to lower case, so '_' sorts before letters.
/// Negative, zero or positive.
int compareNamesIgnoringCase(const std::wstring& left, const std::wstring& right);

} // namespace Vistrel::Viewer::ViewModel::Environments
