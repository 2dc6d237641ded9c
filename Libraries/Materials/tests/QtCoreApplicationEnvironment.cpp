// The one QCoreApplication of this test program. It gives the data root (its
// property "DataRootPath", which each test sets) and the application data
// folder (in Qt's test mode, under a name of this process), so the
// definition folders searched are the tests' own. Shared by the test
// programs of the libraries that read definitions; each is named after its
// executable.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include <errno.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace {

class QtCoreApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        m_application = std::make_unique<QCoreApplication>(m_argc, m_argv);
        QCoreApplication::setOrganizationName(program_invocation_short_name);
        QCoreApplication::setApplicationName(QString("definitions-%1").arg(getpid()));
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString(),
            ignored);
        m_application.reset();
    }

private:
    int m_argc = 1;
    char* m_name = program_invocation_short_name;
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<QCoreApplication> m_application;
};

const auto* const registered
    = ::testing::AddGlobalTestEnvironment(new QtCoreApplicationEnvironment);

} // namespace
