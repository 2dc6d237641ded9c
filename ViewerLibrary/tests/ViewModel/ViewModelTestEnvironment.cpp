// The one QCoreApplication of the view-model tests, made before the first
// test with HOME and XDG_CONFIG_HOME in a scratch folder, so every run
// starts with empty settings in the program's settings scope. The data
// monitor is off, as in the application: its requests stay queued where the
// tests read them, and its reports are emitted by the tests.
#include <TestTools.h>

#include <Libraries/Monitoring/DataMonitor.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <memory>

namespace {

class ViewModelTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        Libraries::Monitoring::monitoringEnabled = false;
        m_home = std::make_unique<MIRAVEL::utils::test::ScratchHome>();
        QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Lumf Viewer"));
        m_application = std::make_unique<QCoreApplication>(m_argc, m_argv);
    }
    void TearDown() override
    {
        m_application.reset();
        m_home.reset();
    }

private:
    int m_argc = 1;
    char m_name[24] = "viewer-viewmodel-tests";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<MIRAVEL::utils::test::ScratchHome> m_home;
    std::unique_ptr<QCoreApplication> m_application;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ViewModelTestEnvironment);

} // namespace
