#pragma once

#include <Libraries/Control/Messages/ErrorMessage.h>

#include <QMainWindow>
#include <QRect>

#include <exception>
#include <filesystem>
#include <vector>

namespace Vistrel::Viewer::View {
class ViewerMainView;
}

namespace Vistrel::View {

/// The program's only top-level window. It keeps its geometry and toolbar
/// state in the settings ("MainWindowSize", "MainWindowState"), keeps
/// itself inside a screen's available area, brings itself to the front and
/// opens a file a second instance sends, and shuts the viewer down when it
/// closes. The viewer's main view is the central widget; its menu button
/// pops up the main menu below itself. Every file handed to the viewer is
/// also announced by `fileOpenRequested`. GUI thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    /// The screen the stored geometry lies on; the primary screen's number
    /// when none is stored.
    static int storedScreenNumber();

    /// The start step after `show`: keeps the window on screen, starts the
    /// viewer, opens `path` when it is not empty and then lets the guard
    /// deliver second-instance requests. An error of one step is shown and
    /// the later steps still run.
    void openAtStart(const std::filesystem::path& path);
    /// Moves and shrinks the window into its screen's available area; a
    /// maximised window stays as it is.
    void clampToAvailableGeometry();

    /// Every file the window was asked to open, in order.
    const std::vector<std::filesystem::path>& openedFiles() const noexcept { return m_openedFiles; }
    Viewer::View::ViewerMainView* mainView() const noexcept { return m_mainView; }

signals:
    void fileOpenRequested(std::filesystem::path path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void onSecondInstanceStarted(QString parameter);
    /// `menuButtonRect` in global coordinates.
    void onMainMenuButtonClicked(QRect menuButtonRect);

private:
    void restoreWindowSettings();
    void initializeViewer();
    void openFile(const std::filesystem::path& path);
    void showError(std::exception_ptr error);

    Viewer::View::ViewerMainView* m_mainView;
    std::vector<std::filesystem::path> m_openedFiles;
};

/// A caught exception as an error message with neither option and no
/// payload.
Libraries::Control::Messages::ErrorMessagePtr makeErrorMessage(std::exception_ptr error);

} // namespace Vistrel::View
