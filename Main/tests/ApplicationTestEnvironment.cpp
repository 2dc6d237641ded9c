// The one QApplication of a test program of the application: HOME and the
// XDG folders point into a scratch folder, so settings and caches start
// empty and stay the test's; the program's own attributes and default
// surface format; Fusion and DejaVu Sans, so grabs do not depend on the
// desktop; a single-instance guard name of this process's own.
#include <Main/ApplicationMain.h>

#include <Libraries/View/Application/SingleApplicationGuard.h>
#include <Libraries/View/Resources.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QStyleFactory>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

class ApplicationTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_home = std::make_unique<MIRAVEL::utils::test::ScratchHome>();
        const QString runtime = QString::fromStdString((m_home->path() / "runtime").string());
        ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
        QDir().mkpath(runtime);
        QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Libraries::View::Application::guardName
            = QStringLiteral("LumfViewerTests%1-").arg(::getpid());
        Vistrel::prepareApplication();
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        Libraries::View::registerResources();
    }
    void TearDown() override
    {
        m_application.reset();
        m_home.reset();
    }

private:
    int m_argc = 1;
    char m_name[24] = "application-tests";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<MIRAVEL::utils::test::ScratchHome> m_home;
    std::unique_ptr<QApplication> m_application;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ApplicationTestEnvironment);

} // namespace
