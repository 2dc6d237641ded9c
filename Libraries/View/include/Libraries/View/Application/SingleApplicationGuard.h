#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QSharedMemory;

namespace Libraries::View::Application {

/// Name base of the guard's marker and server ("LumfViewer" in the viewer);
/// set it before the first `SingleApplicationGuard::instance`.
extern QString guardName;

/// Lets one instance of the program run per user. The first instance owns
/// a 1-byte shared-memory marker (key: name base, "SharedMemory", the user
/// id) and a local server (name base and "Server") that listens in a folder
/// of the user's only ($XDG_RUNTIME_DIR, else a 0700 folder in the temporary
/// folder), reachable by the same user only. A later instance sends "####"
/// and its path over one connection and ends. A marker whose owner is gone
/// (no listener) is released and taken over.
///
/// The first instance reads a message as it arrives, without waiting on
/// the connection: the message is all the sender writes until it closes the
/// connection, at most 64 KiB, UTF-8 without NUL characters; a message that
/// breaks this, or has not ended 5 s after its first byte (or has not
/// started 5 s after the connection), gives a null path.
///
/// Received paths are held until `releasePendingMessage` (only the last
/// one is kept), then emitted at once. Failures print one line to standard
/// output and set the error flag; nothing is shown. GUI thread only; one
/// guard per process, alive until exit.
class SingleApplicationGuard : public QObject {
    Q_OBJECT
public:
    ~SingleApplicationGuard() override;

    /// The process's guard; the first call acquires the marker.
    static std::shared_ptr<SingleApplicationGuard> instance();

    bool isPrimaryInstance() const { return m_primary; }
    bool hasError() const { return m_error; }
    /// In a later instance: hands the path to the first one.
    void sendMessage(const QString& path);
    void releasePendingMessage();
    /// Stops accepting connections and gives up the marker.
    void close();

signals:
    /// A path another instance sent: empty when it sent none, null after a
    /// faulty message.
    void secondInstanceStarted(QString parameter);

private slots:
    void onNewConnection();

private:
    SingleApplicationGuard();
    void acquire();
    void startServer();
    /// Connects to the first instance; false when nobody listens there.
    bool connectToPrimary();

    std::unique_ptr<QSharedMemory> m_sharedMemory;
    std::unique_ptr<QLocalServer> m_localServer;
    bool m_primary = false;
    bool m_error = false;
    QString m_messageHeader = QStringLiteral("####");
    bool m_holding = true;
    QString m_pendingPath;
    /// The connection found while acquiring, reused for the message.
    std::unique_ptr<QLocalSocket> m_primarySocket;
};

} // namespace Libraries::View::Application
