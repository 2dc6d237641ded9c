#pragma once

#include <ViewerLibrary/View/Basics/ViewModes.h>
#include <ViewerLibrary/View/Navigation/ScrollableNavigationBar.h>

class QShortcut;

namespace Libraries::ViewerLibrary::View::Basics {
class ExtendedQGLViewer;
}

namespace Vistrel::Viewer::View::Rendering {

/// The column of navigation buttons over the application's 3D view: what
/// the mouse moves (camera, object, point light), what a left drag does
/// (roll, turn, move, select, zoom), the home position and full-screen
/// mode. Clicks set the view's modes, and the view's own mode changes check
/// the buttons. Escape leaves full-screen mode from anywhere in the
/// application, and only while it is on. The view is the host; it is not
/// owned. GUI thread.
class NavigationBar : public Libraries::ViewerLibrary::View::Basics::ScrollableNavigationBar {
    Q_OBJECT

public:
    NavigationBar(QWidget* host, Libraries::ViewerLibrary::View::Basics::ExtendedQGLViewer* view);
    ~NavigationBar() override;

    /// A disabled point-light button hands a checked target back to the
    /// camera.
    void setPointLightModeEnabled(bool enabled);

    QRadioButton* fullScreenButton() const { return m_fullScreenButton; }
    QShortcut* escapeShortcut() const { return m_escapeShortcut; }

Q_SIGNALS:
    void fullScreenModeChanged(bool fullScreenMode);

private Q_SLOTS:
    void onTargetModeButtonClicked();
    void onNavigationModeButtonClicked();
    void onHomePositionButtonClicked();
    void onFullScreenButtonClicked();
    void onFullScreenShortcutActivated();
    void onTargetModeChanged(Libraries::ViewerLibrary::View::Basics::TargetModeType newTargetMode);
    void onNavigationModeChanged(
        Libraries::ViewerLibrary::View::Basics::NavigationModeType newNavigationMode);

private:
    Libraries::ViewerLibrary::View::Basics::ExtendedQGLViewer* m_view;
    QRadioButton* m_cameraModeButton = nullptr;
    QRadioButton* m_objectModeButton = nullptr;
    QRadioButton* m_pointLightModeButton = nullptr;
    QWidget* m_pointLightContainer = nullptr;
    QRadioButton* m_rollButton = nullptr;
    QRadioButton* m_turnButton = nullptr;
    QRadioButton* m_moveButton = nullptr;
    QRadioButton* m_selectButton = nullptr;
    QRadioButton* m_zoomButton = nullptr;
    QPushButton* m_homeButton = nullptr;
    QRadioButton* m_fullScreenButton = nullptr;
    QShortcut* m_escapeShortcut = nullptr;
};

} // namespace Vistrel::Viewer::View::Rendering
