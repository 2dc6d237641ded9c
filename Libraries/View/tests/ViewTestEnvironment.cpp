// The one QApplication of a widget test program, made before the first test
// and destroyed after the last: Fusion style and DejaVu Sans, so grabs do not
// depend on the desktop; the widget library's resources; settings in a
// folder of the test's own.
#include <Libraries/View/Resources.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <memory>

namespace {

class ViewTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        QCoreApplication::setOrganizationName(QStringLiteral("LumfViewerTests"));
        QCoreApplication::setApplicationName(QStringLiteral("ViewTests"));
        m_settingsFolder = std::make_unique<QTemporaryDir>();
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsFolder->path());
        Libraries::View::registerResources();
    }
    void TearDown() override
    {
        m_application.reset();
        m_settingsFolder.reset();
    }

private:
    int m_argc = 1;
    char m_name[16] = "view-tests";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<QApplication> m_application;
    std::unique_ptr<QTemporaryDir> m_settingsFolder;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ViewTestEnvironment);

} // namespace
