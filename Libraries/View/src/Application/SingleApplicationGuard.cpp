/*
 * Decides at start whether this process is the user's first instance and links later ones to it. A
 * one-byte shared memory segment marks the owner: the process that creates it becomes primary and
 * listens on a local server, while one that can attach and finds the server there becomes
 * secondary and hands over its path with sendMessage(). On the primary's side an IncomingMessage
 * collects each connection's text, and the resulting path is either emitted or, while m_holding is
 * set, kept for releasePendingMessage().
 */
#include <Libraries/View/Application/SingleApplicationGuard.h>

#include "GuardOutput.h"
#include "IncomingMessage.h"
#include "UserScope.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSharedMemory>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <thread>

namespace Libraries::View::Application {

// Goes into both the segment key and the server path, so it must hold its final value before the
// first instance() call runs acquire().
QString guardName;

namespace {

constexpr int timeoutMs = 5000;
constexpr int maximumTries = 10;

} // namespace

SingleApplicationGuard::SingleApplicationGuard() = default;

SingleApplicationGuard::~SingleApplicationGuard()
{
    // The segment goes last: were it released first, a new instance could create it and listen on
    // the same path while this server is still closing.
    m_primarySocket.reset();
    m_localServer.reset();
    m_sharedMemory.reset();
}

std::shared_ptr<SingleApplicationGuard> SingleApplicationGuard::instance()
{
    static std::shared_ptr<SingleApplicationGuard> guard;
    // acquire() runs on the first call only; after a failure the guard exists with m_error set and
    // later calls do not try again.
    if (!guard) {
        guard.reset(new SingleApplicationGuard());
        guard->acquire();
    }
    return guard;
}

void SingleApplicationGuard::acquire()
{
    m_sharedMemory = std::make_unique<QSharedMemory>(userSharedMemoryKey(guardName));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    int tries = 0;
    for (;;) {
        if (m_sharedMemory->attach(QSharedMemory::ReadWrite)) {
            if (connectToPrimary()) {
                m_primary = false;
                return;
            }
            // A marker nobody listens behind was left by a crashed owner:
            // the segment outlives it here. Detaching the last attachment
            // removes it; while a starting owner still holds it, the create
            // below fails and the retry rule waits for its server.
            m_sharedMemory->detach();
        } else if (m_sharedMemory->error() != QSharedMemory::NotFound) {
            printGuardLine("Error while attaching shared memory (", m_sharedMemory->errorString());
            m_error = true;
            return;
        }
        // Of several processes starting together only one can create the segment; the others get
        // AlreadyExists and go round again to attach to it.
        if (m_sharedMemory->create(1, QSharedMemory::ReadWrite)) {
            m_primary = true;
            break;
        }
        if (m_sharedMemory->error() != QSharedMemory::AlreadyExists) {
            printGuardLine("Error while creating shared memory (", m_sharedMemory->errorString());
            m_error = true;
            return;
        }
        // Gives the other process time to start its server or drop the segment: 0 to 999 ms a
        // round, so ten failed rounds sleep for at most 9990 ms in all.
        if (const int sleepMs = std::rand() % 1000; sleepMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        if (++tries >= maximumTries) {
            std::cout << "Maximum number of shared memory access retries exceeded" << std::endl;
            m_error = true;
            return;
        }
    }
    if (m_primary && !m_error)
        startServer();
}

// Returns false only when the server is missing or refuses, which acquire() takes as a leftover
// marker. Otherwise the socket stays in m_primarySocket, and sendMessage() uses it instead of
// connecting again.
bool SingleApplicationGuard::connectToPrimary()
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(userServerPath(guardName), QIODevice::ReadWrite);
    if (socket->state() != QLocalSocket::ConnectedState) {
        const auto error = socket->error();
        if (error == QLocalSocket::ServerNotFoundError
            || error == QLocalSocket::ConnectionRefusedError)
            return false;
    }
    // Connected, or busy: a live owner either way; sendMessage reports a
    // connection that does not come about.
    m_primarySocket = std::move(socket);
    return true;
}

void SingleApplicationGuard::startServer()
{
    const QString serverPath = userServerPath(guardName);
    QString folderProblem;
    if (!prepareUserFolder(serverPath, folderProblem)) {
        printGuardLine("Local server could not be created (", folderProblem);
        m_error = true;
        return;
    }
    // Clears a socket file that a crashed owner may have left. This comes after the folder check,
    // and only in the process that created the segment.
    QLocalServer::removeServer(serverPath);
    m_localServer = std::make_unique<QLocalServer>();
    m_localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_localServer.get(), &QLocalServer::newConnection, this,
        &SingleApplicationGuard::onNewConnection);
    if (!m_localServer->listen(serverPath)) {
        printGuardLine("Local server could not be created (", m_localServer->errorString());
        m_error = true;
    }
}

// The primary takes the closing of the connection as the end of the message, so the socket must be
// closed after the write. A failed step sets m_error, which skips the later steps but still
// reaches the close. Each wait can block the caller for up to 5 seconds.
void SingleApplicationGuard::sendMessage(const QString& path)
{
    if (m_primary || m_error)
        return;
    std::unique_ptr<QLocalSocket> socket = std::move(m_primarySocket);
    if (!socket) {
        socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(userServerPath(guardName), QIODevice::ReadWrite);
    }
    const QString message = m_messageHeader + path;
    if (!socket->waitForConnected(timeoutMs)) {
        printGuardLine("Could not connect to remote server (", socket->errorString());
        m_error = true;
    }
    if (!m_error && socket->write(message.toUtf8()) < 0) {
        printGuardLine("Could not write to local socket (", socket->errorString());
        m_error = true;
    }
    if (!m_error && !socket->waitForBytesWritten(timeoutMs)) {
        printGuardLine("Bytes were not written to remote server (", socket->errorString());
        m_error = true;
    }
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::ConnectedState && !socket->waitForDisconnected(timeoutMs))
        printGuardLine(
            "Error while waiting for disconnect from remote instance (", socket->errorString());
    socket->close();
}

void SingleApplicationGuard::onNewConnection()
{
    QLocalSocket* socket = m_localServer->nextPendingConnection();
    if (!socket)
        return;
    // The collector makes itself a child of the socket's parent, the local server, so it goes when
    // m_localServer is reset and cannot call back into a destroyed guard. While holding, only the
    // last result is kept.
    new IncomingMessage(socket, m_messageHeader, timeoutMs, [this](const QString& path) {
        if (m_holding)
            m_pendingPath = path;
        else
            emit secondInstanceStarted(path);
    });
}

void SingleApplicationGuard::releasePendingMessage()
{
    m_holding = false;
    // Null means there is nothing to report, whereas an empty path is a start without a file and
    // is still emitted. m_holding is already cleared, so a message arriving while a slot runs is
    // emitted directly.
    if (!m_pendingPath.isNull()) {
        emit secondInstanceStarted(m_pendingPath);
        m_pendingPath = QString();
    }
}

// Stops listening before it releases the marker, so another process can become primary while this
// one still runs.
void SingleApplicationGuard::close()
{
    if (m_localServer)
        m_localServer->close();
    if (m_sharedMemory)
        m_sharedMemory->detach();
}

} // namespace Libraries::View::Application
