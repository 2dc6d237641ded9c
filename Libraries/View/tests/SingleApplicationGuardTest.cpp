// The single-instance guard between real processes: a first instance, later
// ones, raw clients and a crashed owner.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs a probe program as separate processes that share a private runtime folder and name base,
// and talks to them by lines of text. Commands go to standard input; "primary", "received:" lines,
// "released" and error messages come back on standard output. Tests must read the lines in order,
// since each readLine consumes one.
class SingleApplicationGuardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps references to argc and argv, so they are static and outlive this
        // function.
        static int argc = 1;
        static char name[] = "guard-tests";
        static char* argv[] = { name, nullptr };
        // The application is created once for the suite and left alive, as QProcess and the
        // process id in the name base rely on it.
        if (!QCoreApplication::instance())
            s_application = new QCoreApplication(argc, argv);
    }

    SingleApplicationGuardTest()
        // One name base per test, so runs side by side never meet.
        : m_nameBase(QStringLiteral("LumfViewerTest%1x%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(s_counter++))
    {
        // Every probe gets this folder as its runtime directory, so its socket lands there and not
        // in the user's real one.
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    }

    ~SingleApplicationGuardTest() override
    {
        // Asked to quit, a first instance gives up its marker; a killed one
        // would leave the segment behind.
        for (auto& process : m_processes)
            if (process->state() != QProcess::NotRunning) {
                command(*process, "quit");
                // Killing is the last resort, used when the process has not ended within five
                // seconds of the request.
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
    }

    // Starts a probe with the name base as its first argument, followed by the given ones. The
    // fixture owns the process and ends it in its destructor if it is still running.
    QProcess& start(const QStringList& arguments)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_processes.back();
        process.setProcessEnvironment(m_environment);
        // The path of the probe comes from the environment, so the variable must be set for these
        // tests to run.
        process.setProgram(qEnvironmentVariable("OV_SINGLE_INSTANCE_PROBE"));
        process.setArguments(QStringList { m_nameBase } + arguments);
        process.start();
        EXPECT_TRUE(process.waitForStarted(5000));
        return process;
    }

    /// The first instance, once it has said so.
    QProcess& startPrimary()
    {
        QProcess& process = start({});
        // Waiting for this line ensures the first instance has claimed its role before a test
        // starts a second one.
        EXPECT_EQ(readLine(process), "primary");
        return process;
    }

    /// A later instance, run to its end; its standard output.
    QByteArray runSecond(const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess& process = start(arguments);
        EXPECT_TRUE(process.waitForFinished(20000));
        if (exitCode)
            *exitCode = process.exitCode();
        // A crash would also end the process, so the exit code means something only with a normal
        // exit.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.readAllStandardOutput();
    }

    // Waits in short steps until a whole line is there or the time is up. After a timeout with no
    // output the result is empty, which callers treat as nothing received. The trailing newline is
    // trimmed.
    static QByteArray readLine(QProcess& process, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!process.canReadLine() && clock.elapsed() < timeoutMs)
            process.waitForReadyRead(100);
        return process.readLine().trimmed();
    }

    static void command(QProcess& process, const char* text)
    {
        process.write(text);
        // The newline ends the command, as the probe is driven line by line.
        process.write("\n");
        process.waitForBytesWritten(1000);
    }

    /// Releases the held path; every line the first instance printed until
    /// it confirmed.
    static QList<QByteArray> release(QProcess& process)
    {
        command(process, "release");
        QList<QByteArray> lines;
        for (QByteArray line = readLine(process); line != "released"; line = readLine(process)) {
            // An empty line here means that readLine timed out; stopping keeps the loop from
            // waiting forever for "released".
            if (line.isEmpty())
                break;
            lines << line;
        }
        return lines;
    }

    QString serverPath() const
    {
        // The socket lies in the runtime folder under the name base plus "Server", so a process id
        // of 41 and a counter of 0 give "LumfViewerTest41x0Server".
        return m_runtime.path() + QStringLiteral("/") + m_nameBase + QStringLiteral("Server");
    }

    /// A raw client connected to the first instance, having written `bytes`.
    std::unique_ptr<QLocalSocket> connectAndWrite(const QByteArray& bytes = QByteArray()) const
    {
        auto socket = std::make_unique<QLocalSocket>();
        // An absolute path makes QLocalSocket connect to exactly this file instead of looking in
        // its default folder.
        socket->connectToServer(serverPath());
        EXPECT_TRUE(socket->waitForConnected(5000));
        write(*socket, bytes);
        return socket;
    }

    // Writes until the buffer is empty. It stops without failing the test when the other side
    // closes early, which is expected for messages that are too long.
    static void write(QLocalSocket& socket, const QByteArray& bytes)
    {
        socket.write(bytes);
        // A refused message may be cut off by the first instance mid-way.
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) { }
    }

    /// Sends `bytes` as one whole message: written, then the connection closed.
    void sendRaw(const QByteArray& bytes) const { connectAndWrite(bytes)->disconnectFromServer(); }

    static QCoreApplication* s_application;
    static int s_counter;
    QTemporaryDir m_runtime;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QString m_nameBase;
    // Held by pointer so that the references returned by start stay valid when the vector grows.
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

QCoreApplication* SingleApplicationGuardTest::s_application = nullptr;
// Counts the tests within this process; together with the process id it makes each name base
// unique.
int SingleApplicationGuardTest::s_counter = 0;

TEST_F(SingleApplicationGuardTest, ALaterStartHandsItsFileOverAndEnds)
{
    QProcess& first = startPrimary();
    int exitCode = -1;
    // The later instance prints nothing, not even "primary", and ends with code 0 after handing
    // over its path.
    EXPECT_EQ(runSecond({ QStringLiteral("/tmp/x.lumf") }, &exitCode), QByteArray());
    EXPECT_EQ(exitCode, 0);
    // The path was held until the release, so it appears among the lines before "released".
    EXPECT_EQ(release(first), QList<QByteArray> { "received:/tmp/x.lumf" });

    // Released: the next path arrives at once, an empty one as empty.
    runSecond({});
    // An empty path is a valid message and prints as "received:", unlike a faulty one, which
    // prints "received:<null>".
    EXPECT_EQ(readLine(first), "received:");
    command(first, "quit");
    EXPECT_TRUE(first.waitForFinished(5000));
    // Nothing is left over, so no path was emitted twice.
    EXPECT_EQ(first.readAllStandardOutput(), QByteArray());
}

TEST_F(SingleApplicationGuardTest, OnlyTheLastHeldPathIsEmitted)
{
    QProcess& first = startPrimary();
    runSecond({ QStringLiteral("/tmp/a.lumf") });
    runSecond({ QStringLiteral("/tmp/b.lumf") });
    // Only one path is held at a time: b replaces a, and a is never reported.
    EXPECT_EQ(release(first), QList<QByteArray> { "received:/tmp/b.lumf" });
}

TEST_F(SingleApplicationGuardTest, FaultyMessagesGiveANullPath)
{
    QProcess& first = startPrimary();
    // A message has to begin with "####"; this text has no header at all.
    sendRaw("no header here");
    EXPECT_EQ(readLine(first), "Message header not found in \"no header here\"");
    // A held null path replaces the earlier one, so nothing is released.
    EXPECT_EQ(release(first), QList<QByteArray>());

    // Three signs are one short of the header, so the message is faulty. As the instance was
    // released above, the null path is now emitted at once instead of being held.
    sendRaw("###/tmp/c.lumf");
    EXPECT_EQ(readLine(first), "Message header not found in \"###/tmp/c.lumf\"");
    EXPECT_EQ(readLine(first), "received:<null>");
}

TEST_F(SingleApplicationGuardTest, MessagesBeyondTheFormatAreRefusedWhole)
{
    QProcess& first = startPrimary();
    // Releasing first makes each result appear immediately, so every message can be matched with
    // its own lines.
    command(first, "release");
    EXPECT_EQ(readLine(first), "released");

    // The limit of 65536 bytes includes the four of the header. One byte too long is therefore 4 +
    // 65533 = 65537. The length of 27 in the NUL case is 4 + 11 + 1 + 11 and keeps the text after
    // the NUL in the message.
    const int maximumBytes = 64 * 1024;
    const struct {
        const char* title;
        QByteArray message;
        QByteArray line;
    } cases[] = {
        { "NUL inside the path", QByteArray("####/tmp/a.lumf\0/tmp/b.lumf", 27),
            "Message from remote instance refused (NUL character)" },
        { "one byte too long", "####" + QByteArray(maximumBytes - 3, 'a'),
            "Message from remote instance refused (longer than 65536 bytes)" },
        { "far too long", "####" + QByteArray(4 * maximumBytes, 'a'),
            "Message from remote instance refused (longer than 65536 bytes)" },
        { "not UTF-8", "####/tmp/\xff.lumf", "Message from remote instance refused (not UTF-8)" },
        { "cut inside a character", "####/tmp/\xc3",
            "Message from remote instance refused (not UTF-8)" },
    };
    for (const auto& c : cases) {
        sendRaw(c.message);
        // Each refusal gives two lines, the reason and then a null path. Reading both keeps the
        // cases apart and shows that the server goes on after a refusal.
        EXPECT_EQ(readLine(first), c.line) << c.title;
        EXPECT_EQ(readLine(first), "received:<null>") << c.title;
    }

    // 65532 bytes plus the header of four make exactly 65536, the greatest length still accepted.
    const QByteArray longest(maximumBytes - 4, 'a');
    sendRaw("####" + longest);
    EXPECT_EQ(readLine(first), "received:" + longest) << "a message of the greatest length";
    // The two bytes c3 a4 form one whole character; the refused case above stopped after c3.
    sendRaw("####/tmp/\xc3\xa4.lumf");
    EXPECT_EQ(readLine(first), "received:/tmp/\xc3\xa4.lumf");
}

TEST_F(SingleApplicationGuardTest, AMessageInPiecesIsReadWholeWhileOthersGoOn)
{
    QProcess& first = startPrimary();
    command(first, "release");
    EXPECT_EQ(readLine(first), "released");

    // The first piece waits for the rest; a message sent meanwhile is not
    // held up by it.
    const auto split = connectAndWrite("##");
    sendRaw("####/tmp/other.lumf");
    EXPECT_EQ(readLine(first), "received:/tmp/other.lumf");
    // The header itself is split, two signs in each piece, so it can be recognised only after the
    // pieces are joined.
    write(*split, "##/tmp/late.lumf");
    // Closing the connection marks the end of the message; until then the path is not reported.
    split->disconnectFromServer();
    EXPECT_EQ(readLine(first), "received:/tmp/late.lumf");
}

TEST_F(SingleApplicationGuardTest, SilentClientsGiveNullWithoutHoldingUpTheRest)
{
    QProcess& first = startPrimary();
    command(first, "release");
    EXPECT_EQ(readLine(first), "released");

    QLocalSocket closing;
    closing.connectToServer(serverPath());
    ASSERT_TRUE(closing.waitForConnected(5000));
    // Closed without a byte written: this is reported as an error with a null path, unlike an
    // empty path behind a valid header.
    closing.disconnectFromServer();
    EXPECT_TRUE(readLine(first).startsWith("Error while waiting for data from remote instance ("));
    EXPECT_EQ(readLine(first), "received:<null>");

    // Clients that connect and keep still are given up in their own time,
    // after the message that came later.
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 10; ++i)
        silent.push_back(connectAndWrite());
    // The message is complete in content, but the connection stays open, so the first instance
    // keeps waiting for its end.
    const auto stalled = connectAndWrite("####/tmp/never-ends.lumf");
    sendRaw("####/tmp/b.lumf");
    EXPECT_EQ(readLine(first), "received:/tmp/b.lumf");
    int waitingForData = 0;
    int waitingForEnd = 0;
    // Eleven clients are still pending, ten silent and one stalled, each giving an error line and
    // a null path. They are counted by kind because the order in which they time out is not fixed.
    for (int line = 0; line < 11; ++line) {
        const QByteArray error = readLine(first);
        // The comparison gives a bool, which adds 1 for a match and 0 otherwise.
        waitingForData += error.startsWith("Error while waiting for data from remote instance (");
        waitingForEnd
            += error.startsWith("Error while waiting for disconnect from remote instance (");
        EXPECT_EQ(readLine(first), "received:<null>") << error.toStdString();
    }
    EXPECT_EQ(waitingForData, 10);
    EXPECT_EQ(waitingForEnd, 1) << "a message without its end is not used";
}

TEST_F(SingleApplicationGuardTest, TheServerIsTheUsersOnly)
{
    startPrimary();
    struct stat folder { };
    ASSERT_EQ(::lstat(QFile::encodeName(m_runtime.path()).constData(), &folder), 0);
    struct stat socket { };
    // lstat does not follow links, so a symbolic link to a socket would fail the check below.
    ASSERT_EQ(::lstat(QFile::encodeName(serverPath()).constData(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_uid, ::getuid());
    // No permission bit may be set for group or others, so only the owner can connect.
    EXPECT_EQ(socket.st_mode & (S_IRWXG | S_IRWXO), 0u) << std::oct << socket.st_mode;
}

TEST_F(SingleApplicationGuardTest, AnotherUsersFolderIsRefused)
{
    // A folder others may enter could hold a server of theirs: the first
    // instance refuses to listen there and runs on alone.
    ASSERT_TRUE(QFile::setPermissions(m_runtime.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadOther | QFileDevice::ExeOther));
    QProcess& first = start({});
    // The error is printed before "primary": the process still takes the first role, only without
    // a server.
    const QByteArray line = readLine(first);
    EXPECT_TRUE(line.startsWith("Local server could not be created (")) << line.toStdString();
    EXPECT_EQ(readLine(first), "primary");
    // Refusal must also leave no socket file behind in the folder.
    EXPECT_FALSE(QFileInfo::exists(serverPath()));
}

TEST_F(SingleApplicationGuardTest, AfterACrashTheNextStartIsPrimary)
{
    QProcess& first = startPrimary();
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    // SIGKILL gives the process no chance to clean up, so whatever it left in the runtime folder
    // and its marker are still there for the next start.
    ASSERT_TRUE(first.waitForFinished(5000));

    QProcess& next = start({ QStringLiteral("/tmp/y.lumf") });
    // Allows more time than usual, as the next start first has to find out that the earlier owner
    // is gone.
    EXPECT_EQ(readLine(next, 20000), "primary");
    int exitCode = -1;
    // Becoming primary is not enough: the new instance must also listen again, which a further
    // start proves by handing over its path.
    EXPECT_EQ(runSecond({ QStringLiteral("/tmp/z.lumf") }, &exitCode), QByteArray());
    EXPECT_EQ(exitCode, 0);
    // Only the path handed over is listed; the new instance's own argument y.lumf is not reported
    // as received.
    EXPECT_EQ(release(next), QList<QByteArray> { "received:/tmp/z.lumf" });
    command(next, "quit");
    EXPECT_TRUE(next.waitForFinished(5000));
}

} // namespace
