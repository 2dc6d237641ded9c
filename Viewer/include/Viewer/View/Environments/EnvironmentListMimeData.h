#pragma once

#include <Viewer/ViewModel/Environments/EnvironmentListEntry.h>

#include <QMimeData>
#include <QString>

#include <vector>

namespace Vistrel::Viewer::View::Environments {

/// What a drag out of the environment list carries: copies of the dragged
/// entries, in drag order. The entries travel in the object, so its format
/// (with empty data) only means something inside the program: a receiver
/// casts the data to this class. Owned by the drag that carries it.
class EnvironmentListMimeData final : public QMimeData {
public:
    EnvironmentListMimeData() = default;
    ~EnvironmentListMimeData() override;

    /// "application/x-qt-windows-mime;value=\"EnvironmentListEntryPtr\"".
    static QString format();

    void addEntry(const ViewModel::Environments::EnvironmentListEntryPtr& entry);
    /// The format is set and at least one entry travels.
    bool hasEnvironments() const;
    const std::vector<ViewModel::Environments::EnvironmentListEntryPtr>& getEntries() const noexcept
    {
        return m_entries;
    }

private:
    std::vector<ViewModel::Environments::EnvironmentListEntryPtr> m_entries;
};

} // namespace Vistrel::Viewer::View::Environments
