#include <Main/ApplicationMain.h>

#include <Main/CommandLine.h>
#include <Main/MainWindow.h>
#include <Splash/SplashScreen.h>

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/TextConversion.h>
#include <Libraries/Monitoring/DataMonitor.h>
#include <Libraries/View/Application/LanguageSetting.h>
#include <Libraries/View/Application/SingleApplicationGuard.h>
#include <Libraries/View/Helpers/TextConversions.h>

#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/utils/Logger.h>

#include <QApplication>
#include <QMessageBox>
#include <QSurfaceFormat>
#include <QTranslator>

#include <boost/filesystem/path.hpp>

#include <exception>
#include <iostream>
#include <memory>

namespace Vistrel {

namespace {

const char* const fatalErrorText = "MIRAVEL terminated due to uncaught exception: ";

/// Installs the translator when `fileName` of the language loads; a
/// missing file leaves the interface in English.
void loadTranslation(QTranslator& translator, const QString& fileName, const QString& folder)
{
    if (translator.load(fileName, folder))
        QCoreApplication::installTranslator(&translator);
}

void showSplashStatus(
    View::Dialogs::SplashScreen& splash, const QString& text, const StartOptions& options)
{
    splash.showStatusMessage(text);
    if (options.splashStatusShown)
        options.splashStatusShown(text);
}

/// The process-wide tables that outlive the event loop otherwise.
void releaseSharedTables()
{
    MIRAVEL::mview::SceneObjectClassRegistry::instance().clear();
    MIRAVEL::mview::MaterialClassRegistry::instance().clear();
}

void reportFatalError(const std::exception& error)
{
    const std::string text = std::string(fatalErrorText) + error.what();
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), ::base::logging::Severity::error)
        << Libraries::Basics::utf8ToWString(text);
    if (QApplication::instance())
        QMessageBox::critical(
            nullptr, QStringLiteral("Fatal Program Error"), QString::fromUtf8(text.c_str()));
    else
        std::cerr << text << std::endl;
}

/// The steps of applicationMain; the application object is the caller's,
/// so that a fatal error can still be shown in a message box.
int runApplication(
    int& argc, char** argv, const StartOptions& options, std::unique_ptr<QApplication>& application)
{
    prepareApplication();
    Libraries::Monitoring::monitoringEnabled = false;
    application = std::make_unique<QApplication>(argc, argv);

    const CommandLine commandLine = parseCommandLine(QCoreApplication::arguments());
    if (!commandLine.guardDisabled) {
        Libraries::View::Application::guardName = options.guardKey;
        const auto guard = Libraries::View::Application::SingleApplicationGuard::instance();
        if (!guard->isPrimaryInstance() && !guard->hasError()) {
            guard->sendMessage(commandLine.fileToOpen);
            // Only a delivered hand-over ends here; after a failed one this
            // instance starts as after a guard failure and opens the file.
            if (!guard->hasError())
                return 0;
        }
    }
    if (!commandLine.dataRoot.isEmpty())
        application->setProperty("DataRootPath", commandLine.dataRoot);

    auto splash
        = std::make_unique<View::Dialogs::SplashScreen>(View::MainWindow::storedScreenNumber());
    splash->show();
    QCoreApplication::processEvents();
    showSplashStatus(*splash, QStringLiteral("Loading translation files..."), options);

    const QString language
        = QString::fromStdWString(Libraries::View::Application::readLanguageSetting());
    // Refused for a name that is not UTF-8: Qt would read another folder.
    const QString folder
        = Libraries::View::Helpers::toQString(Libraries::Basics::getDataPath("Translations"));
    auto applicationTranslator = std::make_unique<QTranslator>();
    auto qtTranslator = std::make_unique<QTranslator>();
    loadTranslation(*applicationTranslator, QStringLiteral("LumfViewer_") + language, folder);
    loadTranslation(*qtTranslator, QStringLiteral("qtbase_") + language, folder);

    QCoreApplication::processEvents();
    showSplashStatus(*splash,
        QCoreApplication::translate(
            "Vistrel::View::Dialogs::SplashScreen", "Initializing user interface..."),
        options);

    auto window = std::make_unique<View::MainWindow>();
    splash->finish(window.get());
    window->show();
    // By the argument's own bytes, which Qt's text of it would lose for a name
    // that is not UTF-8 (after Qt's own options, taken out of argv, the two
    // lists match).
    window->openAtStart(commandLine.fileArgument > 0
            ? std::filesystem::path(argv[commandLine.fileArgument])
            : std::filesystem::path());
    if (options.started)
        options.started(*window);

    const int result = QApplication::exec();

    releaseSharedTables();
    window.reset();
    applicationTranslator.reset();
    qtTranslator.reset();
    splash.reset();
    return result;
}

} // namespace

void prepareApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvane.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumf Viewer"));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QSurfaceFormat format;
    format.setVersion(4, 0);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
}

int applicationMain(int argc, char** argv, const StartOptions& options)
{
    std::unique_ptr<QApplication> application;
    int result = -1;
    try {
        result = runApplication(argc, argv, options, application);
    } catch (const std::exception& error) {
        reportFatalError(error);
        result = -1;
    }
    application.reset();
    return result;
}

} // namespace Vistrel
