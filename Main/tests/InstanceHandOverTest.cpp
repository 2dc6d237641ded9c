// The single-instance hand-over between real processes of the probe
// (ViewerInstanceProbe.cpp), each started as the program starts.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

/// One probe process with the lines it wrote so far.
class Probe {
public:
    // Probes that are to find each other get the same `guardKey`. It travels in the environment,
    // so that `arguments` holds just what the program itself would be given.
    Probe(const QString& guardKey, const QStringList& arguments, bool holdModal = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMF_PROBE_GUARD_KEY"), guardKey);
        if (holdModal)
            environment.insert(QStringLiteral("LUMF_PROBE_HOLD_MODAL"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        // Standard output is left for the lines the tests wait for; errors go straight to the
        // test's own error stream.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The variable must name the probe's executable. A failed start is not reported here but
        // shows as false from waitForLine, since the process is then not running.
        m_process.start(QString::fromLocal8Bit(std::getenv("OV_VIEWER_INSTANCE_PROBE")), arguments);
        m_process.waitForStarted();
    }
    ~Probe()
    {
        // Reached with a running probe when an ASSERT ended the test early; without the kill it
        // would live on and keep its guard.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    /// Waits (at most a minute) for a line; false when the probe ended
    /// without writing it. `whileWaiting` is sent to the probe every 200 ms.
    bool waitForLine(const QString& line, const QByteArray& whileWaiting = {})
    {
        // m_lines keeps what was read since the start, so a line that arrived during an earlier
        // wait is found at once.
        QElapsedTimer guard;
        guard.start();
        while (!m_lines.contains(line)) {
            readLines();
            if (m_lines.contains(line))
                break;
            // Checked after readLines(), so that the last line of a probe that has just ended
            // still counts.
            if (m_process.state() == QProcess::NotRunning || guard.elapsed() > 60000)
                return false;
            // Sent again in each round, because a box that opens later needs a command of its own.
            if (!whileWaiting.isEmpty())
                send(whileWaiting);
            m_process.waitForReadyRead(200);
        }
        return true;
    }
    void send(const QByteArray& command)
    {
        m_process.write(command + "\n");
        m_process.waitForBytesWritten();
    }
    /// The exit code once the probe ended (at most a minute).
    int finish()
    {
        m_process.waitForFinished(60000);
        readLines();
        // A crash gives -1000, which lies outside the 0 to 255 of a normal exit and so cannot pass
        // for an expected code.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1000;
    }
    QStringList lines()
    {
        readLines();
        return m_lines;
    }

private:
    void readLines()
    {
        // canReadLine() waits for the newline, so a line that has arrived in part stays in the
        // buffer and is not stored in halves.
        while (m_process.canReadLine())
            m_lines << QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }

    QProcess m_process;
    QStringList m_lines;
};

// The process id keeps test programs running side by side apart, the test's name the tests within
// one: process 4711 and "Delivered" give LumfViewerProbe4711Delivered.
QString uniqueGuardKey(const char* test)
{
    return QStringLiteral("LumfViewerProbe%1%2").arg(::getpid()).arg(QLatin1String(test));
}

// The probes inherit this variable through systemEnvironment(), so test and probes look for the
// server's socket in the same folder.
QString runtimeFolder()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

TEST(InstanceHandOver, ASecondInstanceHandsItsFileToTheFirstAndEndsWithZero)
{
    const QString key = uniqueGuardKey("Delivered");
    Probe first(key, {});
    ASSERT_TRUE(first.waitForLine(QStringLiteral("started")));
    const QStringList startLines = first.lines();
    const auto loading = startLines.indexOf(QStringLiteral("splash Loading translation files..."));
    const auto initializing
        = startLines.indexOf(QStringLiteral("splash Initializing user interface..."));
    // indexOf() gives -1 for a missing line; without this check a missing first line would still
    // satisfy the comparison below.
    EXPECT_GE(loading, 0);
    EXPECT_GT(initializing, loading);

    Probe second(key, { QStringLiteral("b.lumf") });
    EXPECT_EQ(second.finish(), 0);
    // finish() has seen the process end, so no such line can follow.
    EXPECT_FALSE(second.lines().contains(QStringLiteral("started")));
    EXPECT_TRUE(first.waitForLine(QStringLiteral("opened b.lumf")));

    first.send("quit");
    EXPECT_EQ(first.finish(), 0);
}

TEST(InstanceHandOver, WithTheGuardOffTheFileOpensHere)
{
    const QString key = uniqueGuardKey("Disabled");
    Probe first(key, {});
    ASSERT_TRUE(first.waitForLine(QStringLiteral("started")));
    Probe second(key, { QStringLiteral("--DISABLE-SIG"), QStringLiteral("c.lumf") });
    EXPECT_TRUE(second.waitForLine(QStringLiteral("opened c.lumf")));
    second.send("quit");
    EXPECT_EQ(second.finish(), 0);
    first.send("quit");
    EXPECT_EQ(first.finish(), 0);
    // Checked after the first instance has ended, because before that the line might still have
    // been on its way.
    EXPECT_FALSE(first.lines().contains(QStringLiteral("opened c.lumf")));
}

/// A first instance that holds the marker and a listening socket whose
/// queue of unaccepted connections is full, so a connection to it never
/// comes about.
class UnreachableFirstInstance {
public:
    // Marker and socket take the names under which the guard looks for a first instance, so a
    // probe with the same key takes this object for one.
    explicit UnreachableFirstInstance(const QString& key)
        : m_marker(key + QStringLiteral("SharedMemory-%1").arg(::getuid()))
    {
        m_ready = m_marker.create(1);
        const QByteArray path
            = (runtimeFolder() + QStringLiteral("/") + key + QStringLiteral("Server"))
                  .toLocal8Bit();
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address is zeroed and the copy stops one byte short of the array, so the path is
        // null-terminated at any length.
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        m_ready = m_ready && m_listener >= 0
            && ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(m_listener, 0) == 0;
        // Fill the queue until the next connection would have to wait.
        for (int i = 0; m_ready && i < 64; ++i) {
            // Non-blocking, so that a full queue shows as EAGAIN at once; a blocking connect()
            // would stall the test here.
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            m_clients.push_back(client);
            if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                // Another error, or 64 connections without one, leaves m_full false, and the test
                // stops at its check of ready() instead of running against a reachable server.
                m_full = errno == EAGAIN;
                break;
            }
        }
        m_path = path;
    }
    ~UnreachableFirstInstance()
    {
        for (const int client : m_clients)
            ::close(client);
        if (m_listener >= 0)
            ::close(m_listener);
        ::unlink(m_path.constData());
    }
    bool ready() const { return m_ready && m_full; }

private:
    QSharedMemory m_marker;
    bool m_ready = false;
    bool m_full = false;
    int m_listener = -1;
    std::vector<int> m_clients;
    QByteArray m_path;
};

TEST(InstanceHandOver, AHandOverThatIsNotDeliveredStartsThisInstanceWithTheFile)
{
    const QString key = uniqueGuardKey("Undelivered");
    UnreachableFirstInstance unreachable(key);
    ASSERT_TRUE(unreachable.ready());

    Probe second(key, { QStringLiteral("b.lumf") });
    ASSERT_TRUE(second.waitForLine(QStringLiteral("started")));
    // lines() does not wait, so the test expects the file's line to have arrived by the time
    // `started` does.
    EXPECT_TRUE(second.lines().contains(QStringLiteral("opened b.lumf")));
    second.send("quit");
    EXPECT_EQ(second.finish(), 0);
}

TEST(InstanceHandOver, AMarkerWithoutListeningServerStartsThisInstanceWithTheFile)
{
    const QString key = uniqueGuardKey("NoServer");
    Probe first(key, {});
    ASSERT_TRUE(first.waitForLine(QStringLiteral("started")));
    // The first instance keeps its marker, but nobody listens any more.
    ASSERT_TRUE(
        QFile::remove(runtimeFolder() + QStringLiteral("/") + key + QStringLiteral("Server")));

    Probe second(key, { QStringLiteral("b.lumf") });
    ASSERT_TRUE(second.waitForLine(QStringLiteral("started")));
    EXPECT_TRUE(second.lines().contains(QStringLiteral("opened b.lumf")));
    second.send("quit");
    EXPECT_EQ(second.finish(), 0);
    first.send("quit");
    EXPECT_EQ(first.finish(), 0);
}

TEST(InstanceHandOver, DefinitionErrorsStillOpenTheFileAndDeliverWhatArrivedMeanwhile)
{
    QTemporaryDir dataRoot;
    ASSERT_TRUE(QDir().mkpath(dataRoot.path() + QStringLiteral("/Data/Lumf/Definitions")));
    QFile bad(dataRoot.path() + QStringLiteral("/Data/Lumf/Definitions/broken.xml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The element `unclosed` has no end tag, so the file is not well-formed XML and reading the
    // definitions fails.
    bad.write("<LumfMetaDataDefinitions ID=\"S\"><unclosed>");
    bad.close();

    const QString key = uniqueGuardKey("DefinitionErrors");
    // With `holdModal` set the error box stays open until close-modal is sent, which keeps this
    // instance in its start while the second one sends its file.
    Probe first(
        key, { QStringLiteral("--appdir=") + dataRoot.path(), QStringLiteral("x.lumf") }, true);
    ASSERT_TRUE(first.waitForLine(QStringLiteral("modal Error")));
    // Sent while the first instance is still starting: kept until it is done.
    Probe second(key, { QStringLiteral("y.lumf") });
    // Ends with 0 although y.lumf is not open yet: the hand-over counts as done once the message
    // is delivered.
    EXPECT_EQ(second.finish(), 0);
    // The viewer's lists and scene fail on this data root too, each with a
    // box of its own.
    ASSERT_TRUE(first.waitForLine(QStringLiteral("started"), "close-modal"));
    const QStringList lines = first.lines();
    const auto x = lines.indexOf(QStringLiteral("opened x.lumf"));
    const auto y = lines.indexOf(QStringLiteral("opened y.lumf"));
    EXPECT_GE(x, 0);
    // The command-line file comes first, because openAtStart opens it before it releases the kept
    // message. As x is at least 0, this also shows that y.lumf was opened at all.
    EXPECT_GT(y, x);
    first.send("quit");
    EXPECT_EQ(first.finish(), 0);
}

} // namespace
