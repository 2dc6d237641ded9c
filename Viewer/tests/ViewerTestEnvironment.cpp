// The one QApplication of the viewer's test program, made before the first
// test: HOME and the XDG folders point into a scratch folder, so settings,
// definition folders and thumbnail caches start empty and stay the test's;
// the program's settings scope, so the caches lie where the program puts
// them.
#include <TestTools.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {

class ViewerTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_home = std::make_unique<MIRAVEL::utils::test::ScratchHome>();
        QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("orvane.example"));
        QCoreApplication::setApplicationName(QStringLiteral("Lumf Viewer"));
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override
    {
        m_application.reset();
        m_home.reset();
    }

private:
    int m_argc = 1;
    char m_name[16] = "viewer-tests";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<MIRAVEL::utils::test::ScratchHome> m_home;
    std::unique_ptr<QApplication> m_application;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ViewerTestEnvironment);

} // namespace
