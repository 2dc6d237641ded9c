#pragma once

#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Libraries::View::Status {
class StatusDispatcher;
}
namespace Libraries::View::Widgets {
class DoubleSlider;
class ElideLabel;
class IncompressiblePushButton;
class ProgressIndicator;
class ToolBarOverflow;
} // namespace Libraries::View::Widgets

namespace Libraries::ViewerLibrary::View::Scene {

/// The one-row bar above the 3D view: the menu button, the scene's name,
/// the busy indicator with the text of the running background work, and
/// the exposure slider. A progress shows only once its delay has passed,
/// its text then at most 100 ms late; one that ends within its delay leaves
/// no trace. Controls that do not fit the bar's width wait behind an
/// extension button at its right end (ToolBarOverflow), so the bar may
/// become as narrow as its menu button. GUI thread only.
class SceneRenderingToolBar : public QWidget {
    Q_OBJECT

public:
    SceneRenderingToolBar();
    ~SceneRenderingToolBar() override;

    double getExposure() const;
    /// Without exposureChanged.
    void setExposure(double exposure);
    void setSceneName(const QString& name);
    void startProgress(int id, int delayMilliseconds);
    void setProgressText(int id, const QString& text);
    void stopProgress(int id);

    QString sceneName() const;
    QString progressText() const;
    bool isBusyIndicatorAnimated() const;
    Libraries::View::Widgets::IncompressiblePushButton* menuButton() const { return m_menuButton; }
    Libraries::View::Widgets::DoubleSlider* exposureSlider() const { return m_exposureSlider; }
    const QTimer& delayTimer() const { return m_delayTimer; }
    /// Derived bars add their own groups of controls to it.
    Libraries::View::Widgets::ToolBarOverflow* overflow() const { return m_overflow; }

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void menuButtonClicked(QRect menuButtonRect);
    /// The user moved the slider or edited its number.
    void exposureChanged();

private Q_SLOTS:
    void onDelayTimerTimeout();
    void onMenuButtonClicked();
    void onProgressStarted(int delayMilliseconds);
    void onProgressTextChanged(const QString& progressText);
    void onProgressStopped();

private:
    Libraries::View::Widgets::IncompressiblePushButton* m_menuButton = nullptr;
    Libraries::View::Widgets::ElideLabel* m_nameLabel = nullptr;
    Libraries::View::Widgets::ElideLabel* m_progressLabel = nullptr;
    Libraries::View::Widgets::ProgressIndicator* m_busyIndicator = nullptr;
    QTimer m_delayTimer;
    QString m_pendingProgressText;
    bool m_progressActive = false;
    Libraries::View::Widgets::DoubleSlider* m_exposureSlider = nullptr;
    std::unique_ptr<Libraries::View::Status::StatusDispatcher> m_statusDispatcher;
    Libraries::View::Widgets::ToolBarOverflow* m_overflow = nullptr;
};

} // namespace Libraries::ViewerLibrary::View::Scene
