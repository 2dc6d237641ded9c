#pragma once

#include <ViewerLibrary/View/Navigation/ScrollableNavigationBar.h>

class QShortcut;

namespace Libraries::ViewerLibrary::View::Basics {

/// A navigation bar whose first group holds a floating-screen and a
/// full-screen button, both checkable. F11 enters and Escape leaves
/// full-screen mode; exactly one of the two shortcuts is enabled, as the
/// full-screen state asks. The tool tips follow the window state of the
/// buttons after every change. GUI thread.
class BasicNavigationBar : public ScrollableNavigationBar {
    Q_OBJECT

public:
    explicit BasicNavigationBar(QWidget* host);
    ~BasicNavigationBar() override;

    QPushButton* floatingScreenButton() const { return m_floatingScreenButton; }
    QPushButton* fullScreenButton() const { return m_fullScreenButton; }
    QShortcut* fullScreenShortcut() const { return m_fullScreenShortcut; }
    QShortcut* exitFullScreenShortcut() const { return m_exitFullScreenShortcut; }
    bool isFloatingMode() const { return m_floatingMode; }

Q_SIGNALS:
    void floatingScreenModeChanged(bool floatingScreenMode);
    void fullScreenModeChanged(bool fullScreenMode);

protected Q_SLOTS:
    void onFloatingScreenButtonClicked(bool checked);
    /// Also serves the shortcuts and programmatic changes of the button.
    void onFullScreenButtonClicked(bool checked);
    void onFullScreenShortcutActivated();
    void onExitFullScreenShortcutActivated();
    /// Always run queued, once the window state has followed the click.
    void updateToolTips();

private:
    void queueToolTipUpdate();

    QPushButton* m_floatingScreenButton;
    QPushButton* m_fullScreenButton;
    QShortcut* m_fullScreenShortcut;
    QShortcut* m_exitFullScreenShortcut;
    bool m_floatingMode = false;
};

} // namespace Libraries::ViewerLibrary::View::Basics
