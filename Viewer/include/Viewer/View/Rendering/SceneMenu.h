#pragma once

#include <QObject>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace Vistrel::Viewer::View::Rendering {

/// The four actions behind the rendering view's menu button: anti-aliasing,
/// flip texture coordinates, double-sided and screenshot. Owns the actions
/// and reports each change as a signal without arguments (listeners read
/// the state back); the popup is a fresh menu at every showing. All actions
/// start disabled. GUI thread.
class SceneMenu : public QObject {
    Q_OBJECT

public:
    explicit SceneMenu(QObject* parent = nullptr);
    ~SceneMenu() override;

    bool isAntiAliasingChecked() const;
    bool isFlipTextureCoordinatesChecked() const;
    bool isDoubleSidedChecked() const;
    /// Restores the state without antiAliasingOptionChanged.
    void setAntiAliasingChecked(bool checked);
    /// Flip texture coordinates and double-sided together.
    void setObjectOptionsEnabled(bool enabled);
    /// Every action is usable exactly with an unlocked scene.
    void updateEnabledState(bool sceneAvailable, bool sceneLocked);
    /// Runs the popup modally at `globalPosition`; returns when it closes.
    void showMenu(QWidget* parent, const QPoint& globalPosition);
    /// The popup as shown: anti-aliasing, double-sided, flip texture
    /// coordinates, a separator, screenshot. The caller owns it.
    QMenu* createMenu(QWidget* parent) const;

Q_SIGNALS:
    void antiAliasingOptionChanged();
    void flipTextureCoordinatesActionChanged();
    void doubleSidedOptionChanged();
    void screenshotActionTriggered();

private:
    QAction* m_antiAliasingAction;
    QAction* m_flipTextureCoordinatesAction;
    QAction* m_doubleSidedAction;
    QAction* m_screenshotAction;
};

} // namespace Vistrel::Viewer::View::Rendering
