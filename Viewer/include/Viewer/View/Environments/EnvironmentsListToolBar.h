#pragma once

#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace Libraries::View::Widgets {
class ElideLabel;
class IncompressiblePushButton;
class IntegerSlider;
class ProgressIndicator;
} // namespace Libraries::View::Widgets

namespace Vistrel::Viewer::View::Environments {

/// The row above the environment list: a menu button, the entry count (or,
/// while a load lasts longer than the delay, a busy indicator with a
/// progress text refreshed at most every 100 ms) and the thumbnail-width
/// slider (160 to 400). GUI thread only.
class EnvironmentsListToolBar final : public QWidget {
    Q_OBJECT

public:
    EnvironmentsListToolBar();
    ~EnvironmentsListToolBar() override;

    int thumbnailSize() const;
    /// A width outside 160 to 400 becomes 160; the slider moves silently,
    /// then thumbnailSizeChanged reports its value as final.
    void setThumbnailSize(int size);
    void setInfoText(const QString& text);
    QString infoText() const;
    QString progressText() const;
    /// Shows the busy display after `delayMilliseconds`, at once for 0 or less.
    void startProgress(int delayMilliseconds);
    /// Ignored unless progress is active.
    void setProgressText(const QString& text);
    void stopProgress();

signals:
    void menuButtonClicked(QRect menuButtonRect);
    /// `final` is false while the slider is dragged.
    void thumbnailSizeChanged(int thumbnailSize, bool final);

private slots:
    void onDelayTimerTimeout();
    void onMenuButtonClicked();
    void onThumbnailSizeChanging(int value);
    void onThumbnailSizeChanged(int value);

private:
    void showBusyDisplay();

    Libraries::View::Widgets::IncompressiblePushButton* m_menuButton = nullptr;
    Libraries::View::Widgets::ElideLabel* m_infoLabel = nullptr;
    Libraries::View::Widgets::ElideLabel* m_progressLabel = nullptr;
    Libraries::View::Widgets::ProgressIndicator* m_progressIndicator = nullptr;
    QTimer m_delayTimer;
    QString m_pendingProgressText;
    bool m_progressActive = false;
    Libraries::View::Widgets::IntegerSlider* m_thumbnailSlider = nullptr;
    QLabel* m_smallThumbnailsLabel = nullptr;
    QLabel* m_largeThumbnailsLabel = nullptr;
};

} // namespace Vistrel::Viewer::View::Environments
