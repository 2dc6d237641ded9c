#pragma once

#include <Libraries/View/Status/StatusDispatcher.h>

#include <QTimer>
#include <QWidget>

class QGridLayout;

namespace Libraries::View::Widgets {
class ElideLabel;
class IncompressiblePushButton;
class IntegerSlider;
class ProgressIndicator;
} // namespace Libraries::View::Widgets

namespace Libraries::ViewerLibrary::View::Settings {

/// The one-row toolbar above the objects list of a settings panel: a menu
/// button, the object count, a busy indicator with a progress text that
/// take the count's place once a load outlasts its delay, and a
/// thumbnail-size slider. Progress is reported through its status
/// dispatcher, which merges several sources. GUI thread only.
class ObjectsListToolBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumThumbnailSize = 100;
    static constexpr int maximumThumbnailSize = 256;
    static constexpr int initialThumbnailSize = 178;

    ObjectsListToolBar();
    ~ObjectsListToolBar() override;

    Libraries::View::Status::StatusDispatcher& statusDispatcher() { return m_statusDispatcher; }

    void setObjectCountText(const QString& text);
    QString objectCountText() const;
    QString progressText() const;
    bool isProgressShown() const;

    int thumbnailSize() const;
    /// Moves the slider without a signal; sizes out of range are clamped.
    void setThumbnailSizeSilently(int size);

    Libraries::View::Widgets::IncompressiblePushButton* menuButton() const { return m_menuButton; }
    Libraries::View::Widgets::IntegerSlider* thumbnailSlider() const { return m_thumbnailSlider; }

signals:
    void menuButtonClicked(QRect menuButtonRect);
    void thumbnailSizeChanged(int thumbnailSize, bool final);

public slots:
    void onMenuButtonClicked();
    void onThumbnailSizeChanging(int value);
    void onThumbnailSizeChanged(int value);
    /// The indicator shows at once for a delay under 1 ms, else once the
    /// delay has passed.
    void onProgressStarted(int delayMilliseconds);
    /// Held back until the delay has passed, then refreshed at most every
    /// 100 ms.
    void onProgressTextChanged(QString progressText);
    void onProgressStopped();
    void onDelayTimerTimeout();

private:
    void showProgress();

    QGridLayout* m_gridLayout;
    Libraries::View::Widgets::IncompressiblePushButton* m_menuButton;
    Libraries::View::Widgets::ElideLabel* m_countLabel;
    Libraries::View::Widgets::ElideLabel* m_progressLabel;
    Libraries::View::Widgets::ProgressIndicator* m_progressIndicator;
    Libraries::View::Widgets::IntegerSlider* m_thumbnailSlider;
    QTimer m_delayTimer;
    Libraries::View::Status::StatusDispatcher m_statusDispatcher;
    bool m_running = false;
    QString m_pendingProgressText;
};

} // namespace Libraries::ViewerLibrary::View::Settings
