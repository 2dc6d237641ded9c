#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QLocalSocket;

namespace Libraries::View::Application {

/// Collects one later instance's message on the first instance's side,
/// driven by the connection's signals so the GUI thread never waits on it.
/// The message is every byte the sender writes until it closes the
/// connection: the header and then the path, in UTF-8.
///
/// It hands over the path once, as soon as the message ends: empty when
/// only the header came, null when the message is refused (no data or no
/// end in time, longer than `maximumBytes`, not UTF-8, a NUL character, or
/// no header). Each refusal prints one line to standard output. Owns the
/// socket and deletes itself after handing over. GUI thread only.
class IncomingMessage : public QObject {
public:
    using Delivery = std::function<void(const QString& path)>;

    /// Longest message taken, header included.
    static constexpr int maximumBytes = 64 * 1024;

    /// Starts collecting from `socket`, which it takes over.
    IncomingMessage(QLocalSocket* socket, QString header, int timeoutMs, Delivery deliver);

private:
    void read();
    void onDisconnected();
    void onTimeout();
    /// Hands `path` over, drops the connection and deletes this object later.
    void finish(const QString& path);
    QString pathOfMessage() const;

    QLocalSocket* m_socket;
    QString m_header;
    int m_timeoutMs;
    Delivery m_deliver;
    QByteArray m_message;
    QTimer m_deadline;
    bool m_finished = false;
};

} // namespace Libraries::View::Application
