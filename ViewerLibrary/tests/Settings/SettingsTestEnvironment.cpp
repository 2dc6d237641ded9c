// The one QApplication of the settings-page tests, made before the first
// test with HOME and the XDG folders in a scratch folder, so the pages'
// settings start empty and stay the test's own.
#include <TestTools.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <memory>

namespace {

class SettingsTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_home = std::make_unique<MIRAVEL::utils::test::ScratchHome>();
        QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Lumf Viewer"));
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }
    void TearDown() override
    {
        m_application.reset();
        m_home.reset();
    }

private:
    int m_argc = 1;
    char m_name[24] = "viewer-settings-tests";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<MIRAVEL::utils::test::ScratchHome> m_home;
    std::unique_ptr<QApplication> m_application;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new SettingsTestEnvironment);

} // namespace
