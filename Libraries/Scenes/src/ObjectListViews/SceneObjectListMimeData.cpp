/*
 * Drag data that keeps list entries and their rows in two parallel vectors, filled together by
 * addEntry; hasEntries wants both the format and at least one entry, so neither alone is enough.
 */
#include <Libraries/Scenes/ObjectListViews/SceneObjectListMimeData.h>

namespace Libraries::Scenes::ObjectListViews {

SceneObjectListMimeData::~SceneObjectListMimeData() = default;

QString SceneObjectListMimeData::format()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"SceneObjectListEntryPtr\"");
}

void SceneObjectListMimeData::addEntry(const ObjectLists::SceneObjectListEntryPtr& entry, int row)
{
    m_entries.push_back(entry);
    m_rows.push_back(row);
}

bool SceneObjectListMimeData::hasEntries() const
{
    return hasFormat(format()) && !m_entries.empty();
}

} // namespace Libraries::Scenes::ObjectListViews
