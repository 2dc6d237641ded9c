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

class SingleApplicationGuardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "guard-tests";
        static char* argv[] = { name, nullptr };
        if (!QCoreApplication::instance())
            s_application = new QCoreApplication(argc, argv);
    }

    SingleApplicationGuardTest()
        // One name base per test, so runs side by side never meet.
        : m_nameBase(QStringLiteral("LumfViewerTest%1x%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(s_counter++))
    {
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    }

    ~SingleApplicationGuardTest() override
    {
        // Asked to quit, a first instance gives up its marker; a killed one
        // would leave the segment behind.
        for (auto& process : m_processes)
            if (process->state() != QProcess::NotRunning) {
                command(*process, "quit");
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
    }

    QProcess& start(const QStringList& arguments)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_processes.back();
        process.setProcessEnvironment(m_environment);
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
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.readAllStandardOutput();
    }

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
            if (line.isEmpty())
                break;
            lines << line;
        }
        return lines;
    }

    QString serverPath() const
    {
        return m_runtime.path() + QStringLiteral("/") + m_nameBase + QStringLiteral("Server");
    }

    static QCoreApplication* s_application;
    static int s_counter;
    QTemporaryDir m_runtime;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QString m_nameBase;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

QCoreApplication* SingleApplicationGuardTest::s_application = nullptr;
int SingleApplicationGuardTest::s_counter = 0;

TEST_F(SingleApplicationGuardTest, ALaterStartHandsItsFileOverAndEnds)
{
    QProcess& first = startPrimary();
    int exitCode = -1;
    EXPECT_EQ(runSecond({ QStringLiteral("/tmp/x.lumf") }, &exitCode), QByteArray());
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(release(first), QList<QByteArray> { "received:/tmp/x.lumf" });

    // Released: the next path arrives at once, an empty one as empty.
    runSecond({});
    EXPECT_EQ(readLine(first), "received:");
    command(first, "quit");
    EXPECT_TRUE(first.waitForFinished(5000));
    EXPECT_EQ(first.readAllStandardOutput(), QByteArray());
}

TEST_F(SingleApplicationGuardTest, OnlyTheLastHeldPathIsEmitted)
{
    QProcess& first = startPrimary();
    runSecond({ QStringLiteral("/tmp/a.lumf") });
    runSecond({ QStringLiteral("/tmp/b.lumf") });
    EXPECT_EQ(release(first), QList<QByteArray> { "received:/tmp/b.lumf" });
}

TEST_F(SingleApplicationGuardTest, FaultyMessagesGiveANullPath)
{
    QProcess& first = startPrimary();
    QLocalSocket early;
    early.connectToServer(serverPath());
    ASSERT_TRUE(early.waitForConnected(5000));
    early.write("no header here");
    ASSERT_TRUE(early.waitForBytesWritten(5000));
    early.disconnectFromServer();
    EXPECT_EQ(readLine(first), "Message header not found in \"no header here\"");
    // A held null path replaces the earlier one, so nothing is released.
    EXPECT_EQ(release(first), QList<QByteArray>());

    QLocalSocket late;
    late.connectToServer(serverPath());
    ASSERT_TRUE(late.waitForConnected(5000));
    late.write("###/tmp/c.lumf");
    ASSERT_TRUE(late.waitForBytesWritten(5000));
    late.disconnectFromServer();
    EXPECT_EQ(readLine(first), "Message header not found in \"###/tmp/c.lumf\"");
    EXPECT_EQ(readLine(first), "received:<null>");
}

TEST_F(SingleApplicationGuardTest, OnlyTheFirstPieceIsReadAndSilentClientsGiveNull)
{
    QProcess& first = startPrimary();
    command(first, "release");
    EXPECT_EQ(readLine(first), "released");

    QLocalSocket split;
    split.connectToServer(serverPath());
    ASSERT_TRUE(split.waitForConnected(5000));
    split.write("##");
    ASSERT_TRUE(split.waitForBytesWritten(5000));
    EXPECT_EQ(readLine(first), "Message header not found in \"##\"");
    split.write("##/tmp/late.lumf");
    split.waitForBytesWritten(5000);
    split.disconnectFromServer();
    EXPECT_EQ(readLine(first), "received:<null>");

    QLocalSocket silent;
    silent.connectToServer(serverPath());
    ASSERT_TRUE(silent.waitForConnected(5000));
    silent.disconnectFromServer();
    EXPECT_TRUE(readLine(first).startsWith("Error while waiting for data from remote instance ("));
    EXPECT_EQ(readLine(first), "received:<null>");
}

TEST_F(SingleApplicationGuardTest, TheServerIsTheUsersOnly)
{
    startPrimary();
    struct stat folder { };
    ASSERT_EQ(::lstat(QFile::encodeName(m_runtime.path()).constData(), &folder), 0);
    struct stat socket { };
    ASSERT_EQ(::lstat(QFile::encodeName(serverPath()).constData(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_uid, ::getuid());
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
    const QByteArray line = readLine(first);
    EXPECT_TRUE(line.startsWith("Local server could not be created (")) << line.toStdString();
    EXPECT_EQ(readLine(first), "primary");
    EXPECT_FALSE(QFileInfo::exists(serverPath()));
}

TEST_F(SingleApplicationGuardTest, AfterACrashTheNextStartIsPrimary)
{
    QProcess& first = startPrimary();
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(5000));

    QProcess& next = start({ QStringLiteral("/tmp/y.lumf") });
    EXPECT_EQ(readLine(next, 20000), "primary");
    int exitCode = -1;
    EXPECT_EQ(runSecond({ QStringLiteral("/tmp/z.lumf") }, &exitCode), QByteArray());
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(release(next), QList<QByteArray> { "received:/tmp/z.lumf" });
    command(next, "quit");
    EXPECT_TRUE(next.waitForFinished(5000));
}

} // namespace
