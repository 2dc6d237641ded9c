#pragma once

#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>

#include <QMimeData>
#include <QString>

#include <vector>

namespace Libraries::Scenes::ObjectListViews {

class SceneObjectListAdapter;

/// What a drag out of a scene object list carries: copies of the dragged
/// entries with their source rows, in drag order. The entries travel in the
/// object, so its format (with empty data) only means something inside the
/// program. Owned by the drag that carries it.
class SceneObjectListMimeData final : public QMimeData {
public:
    SceneObjectListMimeData() = default;
    ~SceneObjectListMimeData() override;

    /// "application/x-qt-windows-mime;value=\"SceneObjectListEntryPtr\"".
    static QString format();

    void setSourceAdapter(const SceneObjectListAdapter* adapter) { m_sourceAdapter = adapter; }
    void addEntry(const ObjectLists::SceneObjectListEntryPtr& entry, int row);

    /// The format is set and at least one entry travels.
    bool hasEntries() const;
    const std::vector<ObjectLists::SceneObjectListEntryPtr>& getEntries() const noexcept
    {
        return m_entries;
    }
    const std::vector<int>& getRows() const noexcept { return m_rows; }
    const SceneObjectListAdapter* getSourceAdapter() const noexcept { return m_sourceAdapter; }

private:
    const SceneObjectListAdapter* m_sourceAdapter = nullptr;
    std::vector<ObjectLists::SceneObjectListEntryPtr> m_entries;
    std::vector<int> m_rows;
};

} // namespace Libraries::Scenes::ObjectListViews
