/*
 * Carries environment entries through a drag as objects, next to a format name that marks the data
 * as such.
 */
#include <Viewer/View/Environments/EnvironmentListMimeData.h>

namespace Vistrel::Viewer::View::Environments {

EnvironmentListMimeData::~EnvironmentListMimeData() = default;

QString EnvironmentListMimeData::format()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"EnvironmentListEntryPtr\"");
}

void EnvironmentListMimeData::addEntry(
    const ViewModel::Environments::EnvironmentListEntryPtr& entry)
{
    m_entries.push_back(entry);
}

bool EnvironmentListMimeData::hasEnvironments() const
{
    // Needs both the marker, which the adapter's mimeData() sets, and at least one entry.
    return hasFormat(format()) && !m_entries.empty();
}

} // namespace Vistrel::Viewer::View::Environments
