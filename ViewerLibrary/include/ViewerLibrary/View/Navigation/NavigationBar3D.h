#pragma once

#include <ViewerLibrary/View/Basics/ViewModes.h>
#include <ViewerLibrary/View/Navigation/BasicNavigationBar.h>

#include <vector>

class QAbstractButton;

namespace Libraries::ViewerLibrary::View::Basics {

class ExtendedQGLViewer;

/// The navigation bar of an extended 3D viewer: the target modes (camera,
/// object, point light), the navigation modes (roll, turn, move, an
/// optional select, set centre, zoom), the home position and a settings
/// switch. Clicks set the viewer's modes; the viewer's own mode changes,
/// temporary ones included, check the matching buttons. The viewer is not
/// owned and must outlive the bar. GUI thread.
class NavigationBar3D : public BasicNavigationBar {
    Q_OBJECT

public:
    /// `host` carries the buttons; it may be the viewer itself.
    NavigationBar3D(QWidget* host, ExtendedQGLViewer* viewer, bool withSelectButton = true);
    ~NavigationBar3D() override;

    QAbstractButton* pointLightButton() const { return m_pointLightButton; }
    /// Null when the bar was made without it.
    QAbstractButton* selectButton() const { return m_selectButton; }

Q_SIGNALS:
    void settingsModeChanged(bool showSettingsWindow);

public Q_SLOTS:
    void onTargetModeChanged(Libraries::ViewerLibrary::View::Basics::TargetModeType newTargetMode);
    void onNavigationModeChanged(
        Libraries::ViewerLibrary::View::Basics::NavigationModeType newNavigationMode);

protected Q_SLOTS:
    void onTargetModeButtonClicked();
    void onNavigationModeButtonClicked();
    void onSetCenterButtonClicked();
    void onHomePositionButtonClicked();
    void onSettingsButtonClicked(bool checked);

private:
    struct NavigationButton {
        QAbstractButton* button;
        NavigationModeType mode;
        const char* restingText;
        const char* activeText;
    };

    void updateTargetToolTips();
    void updateNavigationToolTips(const QAbstractButton* clicked);
    /// Null for a mode without a usable button.
    QAbstractButton* navigationButton(NavigationModeType mode) const;

    ExtendedQGLViewer* m_viewer;
    QAbstractButton* m_cameraButton = nullptr;
    QAbstractButton* m_objectButton = nullptr;
    QAbstractButton* m_pointLightButton = nullptr;
    QAbstractButton* m_selectButton = nullptr;
    std::vector<NavigationButton> m_navigationButtons;
};

} // namespace Libraries::ViewerLibrary::View::Basics
