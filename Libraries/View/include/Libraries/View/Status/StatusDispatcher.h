#pragma once

#include <QObject>
#include <QString>

#include <vector>

namespace Libraries::View::Status {

/// One reporting source: its identifier and its latest progress text.
struct StatusDispatcherEntry {
    int id = 0;
    QString progressText;
};

/// Merges the progress of several sources into one busy indication: the
/// start of activity once, the text of the active source with the lowest
/// identifier, and the end when the last source stops. Every call emits its
/// signals before it returns. GUI thread only; no locking.
class StatusDispatcher : public QObject {
    Q_OBJECT
public:
    StatusDispatcher();
    ~StatusDispatcher() override;

    /// Adds the source; `progressStarted` only when no source was active.
    /// An active identifier is left as it is.
    void startProgress(int id, int delayMilliseconds);
    /// Stores the text; announced at once only for the first source.
    void setProgressText(int id, const QString& progressText);
    /// Removes the source, then announces the first remaining source's text,
    /// or the end when none remains (also for an identifier not active).
    void stopProgress(int id);

signals:
    void progressStarted(int delayMilliseconds);
    void progressTextChanged(const QString& progressText);
    void progressStopped();

private:
    /// Sorted by ascending identifier, each identifier once.
    std::vector<StatusDispatcherEntry> m_entries;
};

} // namespace Libraries::View::Status
