/*
 * Holds the viewer's main view in the program's main window and connects it to the single-instance
 * guard, the settings and the menu. The constructor builds the view and restores the stored
 * geometry; openAtStart comes after it, initializes the viewer, opens the command-line file and
 * then releases what the guard kept back. Files from the command line and from a second instance
 * both pass through openFile, and exceptions on either path end in showError. closeEvent stores
 * the geometry that restoreWindowSettings and storedScreenNumber read at the next start.
 */
#include <Main/MainWindow.h>

#include <Main/MainResources.h>

#include <Libraries/Monitoring/DataMonitor.h>
#include <Libraries/View/Application/SingleApplicationGuard.h>
#include <Libraries/View/Exceptions/ErrorHandler.h>
#include <Libraries/View/Helpers/StyleSheets.h>
#include <Libraries/View/Helpers/TextConversions.h>
#include <Libraries/View/Helpers/WindowHelpers.h>
#include <Libraries/View/Resources.h>
#include <Main/Menus/MainMenu.h>
#include <Viewer/View/ViewerMainView.h>

#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QScreen>
#include <QSettings>

#include <boost/filesystem/path.hpp>

namespace Vistrel::View {

namespace {

// Holds the whole result of saveGeometry(), position and screen included and not just the size,
// which is why storedScreenNumber can work from it.
const QString sizeKey = QStringLiteral("MainWindowSize");
const QString stateKey = QStringLiteral("MainWindowState");
constexpr double defaultWidthFraction = 0.75;
constexpr double defaultHeightFraction = 0.85;
/// Pixels between the menu button and the menu below it.
constexpr int menuGap = 3;

/// The number of the screen, or of the primary screen for a number that
/// names none.
QScreen* screenOfNumber(int number)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return number >= 0 && number < screens.size() ? screens[number]
                                                  : QGuiApplication::primaryScreen();
}

} // namespace

Libraries::Control::Messages::ErrorMessagePtr makeErrorMessage(std::exception_ptr error)
{
    return std::make_shared<Libraries::Control::Messages::ErrorMessage>(
        std::move(error), false, false);
}

MainWindow::MainWindow()
    : QMainWindow(nullptr)
{
    setWindowTitle(tr("Lumf Viewer"));
    // Resources come first, because the icon and the style sheets below are read from the ":/"
    // paths they register.
    registerMainResources();
    Libraries::View::registerResources();
    setWindowIcon(QIcon(QStringLiteral(":/Main/Images/Orvane Icon.png")));
    Libraries::View::Helpers::applyStyleSheetFiles(this,
        QStringLiteral(":/Libraries/View/Styles/Common/CommonStylesheet.qss"),
        QStringLiteral(":/Main/Styles/MainStylesheet.qss"));

    // The mesh class registers itself on its first construction.
    MIRAVEL::mview::registerMaterialClasses();
    {
        const MIRAVEL::mview::TriangleMeshObject registersTheMeshClass;
    }

    m_mainView = new Viewer::View::ViewerMainView;
    setCentralWidget(m_mainView);
    QCoreApplication::processEvents();

    connect(Libraries::View::Application::SingleApplicationGuard::instance().get(),
        &Libraries::View::Application::SingleApplicationGuard::secondInstanceStarted, this,
        &MainWindow::onSecondInstanceStarted);
    connect(m_mainView, &Viewer::View::ViewerMainView::mainMenuButtonClicked, this,
        &MainWindow::onMainMenuButtonClicked);
    restoreWindowSettings();
}

// The main view, a Qt child, closes itself on destruction when the close
// handling never ran.
MainWindow::~MainWindow() = default;

void MainWindow::restoreWindowSettings()
{
    try {
        QSettings settings;
        // restoreGeometry() returns false for empty bytes, as when nothing has been stored yet;
        // the default fractions then give the size.
        if (!restoreGeometry(settings.value(sizeKey).toByteArray()))
            Libraries::View::Helpers::resizeToScreen(
                this, defaultWidthFraction, defaultHeightFraction);
        // The version 0 must equal the one closeEvent passes to saveState(), or restoreState()
        // rejects the bytes.
        restoreState(settings.value(stateKey).toByteArray(), 0);
    } catch (...) {
        Libraries::View::Helpers::resizeToScreen(this, defaultWidthFraction, defaultHeightFraction);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

int MainWindow::storedScreenNumber()
{
    // The stored geometry is applied to a widget that is not shown, so Qt works out the screen
    // without touching this window. Without usable geometry the result is the index of the primary
    // screen.
    QWidget probe;
    if (probe.restoreGeometry(QSettings().value(sizeKey).toByteArray()))
        return QApplication::desktop()->screenNumber(&probe);
    return static_cast<int>(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
}

void MainWindow::openAtStart(const std::filesystem::path& path)
{
    clampToAvailableGeometry();
    // User input stays queued, so no click reaches the view before it is initialized; the limit of
    // 1000 ms keeps a steady stream of other events from delaying the start.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 1000);
    // Each step on its own: a viewer that fails to start must neither keep
    // the command-line file from opening nor the guard from delivering what
    // other instances sent meanwhile.
    try {
        initializeViewer();
    } catch (...) {
        showError(std::current_exception());
    }
    try {
        if (!path.empty())
            openFile(path);
    } catch (...) {
        showError(std::current_exception());
    }
    // Comes last, so that a file sent by another instance during the start opens after the one
    // from the command line.
    Libraries::View::Application::SingleApplicationGuard::instance()->releasePendingMessage();
}

void MainWindow::initializeViewer()
{
    m_mainView->initialize();
}

void MainWindow::openFile(const std::filesystem::path& path)
{
    // Recorded and announced before the view opens the file, so both have happened even when the
    // view throws.
    m_openedFiles.push_back(path);
    emit fileOpenRequested(path);
    m_mainView->openFile(path);
}

void MainWindow::showError(std::exception_ptr error)
{
    Libraries::View::Exceptions::ErrorHandler::showError(
        Libraries::View::Helpers::getTopLevelParent(this), makeErrorMessage(std::move(error)));
}

void MainWindow::clampToAvailableGeometry()
{
    if (isMaximized())
        return;
    const int number = QApplication::desktop()->screenNumber(this);
    const QRect available = screenOfNumber(number)->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // The frame is what gets fitted, because title bar and borders must lie within the available
    // area too.
    QRect clamped = frame;
    clamped.setWidth(std::min(available.width(), clamped.width()));
    clamped.setHeight(std::min(available.height(), clamped.height()));
    // The size is cut already, so pulling in the right and bottom edges cannot push the left and
    // top ones out. With x from 0 to 1919 available and a frame at 100 that was 2000 wide, the
    // width becomes 1920, the right edge moves from 2019 to 1919 and the left edge ends at 0.
    clamped.moveLeft(std::max(clamped.left(), available.left()));
    clamped.moveTop(std::max(clamped.top(), available.top()));
    clamped.moveRight(std::min(available.right(), clamped.right()));
    clamped.moveBottom(std::min(available.bottom(), clamped.bottom()));
    // Back from the frame to the client area, which setGeometry() expects: under a title bar of 30
    // pixels the top edge moves down by 30.
    clamped.adjust(client.left() - frame.left(), client.top() - frame.top(),
        client.right() - frame.right(), client.bottom() - frame.bottom());
    setGeometry(clamped);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Acts just on the step out of the maximized state, since the normal geometry that then
        // returns was not clamped while the window was maximized.
        if ((change->oldState() & Qt::WindowMaximized) && !(windowState() & Qt::WindowMaximized))
            clampToAvailableGeometry();
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::onSecondInstanceStarted(QString parameter)
{
    // Restored, raised and activated: what brings a window to the front
    // whether or not a window manager runs.
    showNormal();
    raise();
    activateWindow();
    if (!parameter.isEmpty()) {
        try {
            openFile(Libraries::View::Helpers::toPath(parameter));
        } catch (...) {
            showError(std::current_exception());
        }
    }
}

void MainWindow::onMainMenuButtonClicked(QRect menuButtonRect)
{
    // A local object is enough, as popup returns after the menu has closed and the chosen action
    // has been carried out.
    Menus::MainMenu menu;
    menu.popup(this, menuButtonRect.bottomLeft() + QPoint(0, menuGap));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QSettings settings;
    settings.setValue(sizeKey, saveGeometry());
    settings.setValue(stateKey, saveState(0));
    Libraries::Monitoring::DataMonitor::getInstance()->stop();
    m_mainView->close();
    Libraries::View::Application::SingleApplicationGuard::instance()->close();
    // Accepted whatever the view's close() returned, so the caller of close() can go on, as the
    // restart in LanguageDialog does.
    event->accept();
}

} // namespace Vistrel::View
