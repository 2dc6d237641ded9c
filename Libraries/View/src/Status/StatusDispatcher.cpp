/*
 * Merges the progress of several tasks into one display that starts with the first task and stops
 * with the last. Entries stay sorted by id, which the binary searches rely on, and the text passed
 * on is that of the lowest id.
 */
#include <Libraries/View/Status/StatusDispatcher.h>

#include <algorithm>

namespace Libraries::View::Status {

namespace {

bool idBelow(const StatusDispatcherEntry& entry, int id)
{
    return entry.id < id;
}

} // namespace

StatusDispatcher::StatusDispatcher() = default;

StatusDispatcher::~StatusDispatcher() = default;

void StatusDispatcher::startProgress(int id, int delayMilliseconds)
{
    const auto position = std::lower_bound(m_entries.begin(), m_entries.end(), id, idBelow);
    if (position != m_entries.end() && position->id == id)
        return;
    // Only a start from idle passes on its delay; tasks that join later don't affect it.
    const bool wasIdle = m_entries.empty();
    m_entries.insert(position, StatusDispatcherEntry { id, QString() });
    if (wasIdle)
        emit progressStarted(delayMilliseconds);
}

void StatusDispatcher::setProgressText(int id, const QString& progressText)
{
    const auto position = std::lower_bound(m_entries.begin(), m_entries.end(), id, idBelow);
    if (position == m_entries.end() || position->id != id)
        return;
    position->progressText = progressText;
    // Other texts wait: with ids 3 and 7 running, the text of 7 is sent when 3 stops.
    if (position == m_entries.begin())
        emit progressTextChanged(progressText);
}

void StatusDispatcher::stopProgress(int id)
{
    std::erase_if(m_entries, [id](const StatusDispatcherEntry& entry) { return entry.id == id; });
    if (m_entries.empty())
        emit progressStopped();
    else
        emit progressTextChanged(m_entries.front().progressText);
}

} // namespace Libraries::View::Status
