#include "IncomingMessage.h"

#include "GuardOutput.h"

#include <Libraries/View/Helpers/TextConversions.h>

#include <QLocalSocket>
#include <QTextCodec>

#include <iostream>
#include <utility>

namespace Libraries::View::Application {

IncomingMessage::IncomingMessage(
    QLocalSocket* socket, QString header, int timeoutMs, Delivery deliver)
    : QObject(socket->parent())
    , m_socket(socket)
    , m_header(std::move(header))
    , m_timeoutMs(timeoutMs)
    , m_deliver(std::move(deliver))
{
    m_socket->setParent(this);
    // Qt would otherwise take in whatever the sender writes before a read.
    m_socket->setReadBufferSize(maximumBytes + 1);
    connect(m_socket, &QLocalSocket::readyRead, this, &IncomingMessage::read);
    connect(m_socket, &QLocalSocket::disconnected, this, &IncomingMessage::onDisconnected);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &IncomingMessage::onTimeout);
    m_deadline.start(m_timeoutMs);
    // The sender may have written, or even gone, before the server handed
    // the connection out.
    read();
    if (!m_finished && m_socket->state() != QLocalSocket::ConnectedState)
        onDisconnected();
}

void IncomingMessage::read()
{
    if (m_finished)
        return;
    const bool first = m_message.isEmpty();
    // One byte past the limit is enough to know the message is too long.
    m_message += m_socket->read(maximumBytes + 1 - m_message.size());
    if (m_message.size() > maximumBytes) {
        printGuardLine("Message from remote instance refused (longer than ",
            QString::number(maximumBytes) + QStringLiteral(" bytes"));
        finish(QString());
        return;
    }
    // The end of the message has as long to come as its beginning had.
    if (first && !m_message.isEmpty())
        m_deadline.start(m_timeoutMs);
}

void IncomingMessage::onDisconnected()
{
    if (m_finished)
        return;
    read();
    if (m_finished)
        return;
    if (m_message.isEmpty()) {
        printGuardLine(
            "Error while waiting for data from remote instance (", m_socket->errorString());
        finish(QString());
        return;
    }
    finish(pathOfMessage());
}

void IncomingMessage::onTimeout()
{
    if (m_finished)
        return;
    read();
    if (m_finished)
        return;
    // Without its end the message may be cut anywhere: none of it is used.
    printGuardLine(m_message.isEmpty()
            ? "Error while waiting for data from remote instance ("
            : "Error while waiting for disconnect from remote instance (",
        QStringLiteral("Socket operation timed out"));
    finish(QString());
}

QString IncomingMessage::pathOfMessage() const
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text
        = QTextCodec::codecForMib(106)->toUnicode(m_message.constData(), m_message.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        printGuardLine("Message from remote instance refused (", QStringLiteral("not UTF-8"));
        return QString();
    }
    if (!text.startsWith(m_header)) {
        std::cout << "Message header not found in \"" << Helpers::toUtf8String(text) << "\""
                  << std::endl;
        return QString();
    }
    // No file name holds a NUL, and the opening would stop at it.
    if (text.contains(QChar::Null)) {
        printGuardLine("Message from remote instance refused (", QStringLiteral("NUL character"));
        return QString();
    }
    // "####" alone stands for a start without a file: empty, not null.
    return QString(text.constData() + m_header.size(), text.size() - m_header.size());
}

void IncomingMessage::finish(const QString& path)
{
    m_finished = true;
    m_deadline.stop();
    m_socket->disconnect(this);
    m_socket->abort();
    // The receiver may run an event loop of its own: the delivery must not
    // depend on this object any more.
    const Delivery deliver = m_deliver;
    deleteLater();
    deliver(path);
}

} // namespace Libraries::View::Application
