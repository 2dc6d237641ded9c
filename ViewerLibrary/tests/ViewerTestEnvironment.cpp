// The one QApplication of the view test program, made before the first test
// as the program makes it: default surface format OpenGL 4.0 core with depth
// and stencil, shared contexts; Fusion style and DejaVu Sans so that grabs
// do not depend on the desktop; settings in a scratch home. It lives until
// the process ends, like the headless GL fixture it stands beside.
#include "ViewerTestTools.h"

#include <TestTools.h>

#include <ViewerLibrary/View/Resources.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QSurfaceFormat>

#include <memory>

namespace {

class ViewerTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        QSurfaceFormat format;
        format.setVersion(4, 0);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        QSurfaceFormat::setDefaultFormat(format);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        qputenv("QT_QPA_PLATFORM", "xcb");
        // Settings of the pages start empty in a scratch home.
        m_home = std::make_unique<MIRAVEL::utils::test::ScratchHome>();
        QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Lumf Viewer"));
        static int argc = 1;
        static char name[] = "viewer-library-view-tests";
        static char* argv[] = { name, nullptr };
        // Never destroyed: Qt's statics and the GL driver outlive the tests.
        static QApplication* const application = new QApplication(argc, argv);
        (void)application;
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        Libraries::ViewerLibrary::View::registerResources();
        countThreadAffinityWarnings();
    }
    void TearDown() override { m_home.reset(); }

private:
    std::unique_ptr<MIRAVEL::utils::test::ScratchHome> m_home;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ViewerTestEnvironment);

} // namespace
