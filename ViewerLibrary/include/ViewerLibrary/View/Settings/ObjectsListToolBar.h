#pragma once

#include <Libraries/View/Status/StatusDispatcher.h>
#include <Libraries/View/Widgets/ThumbnailListToolBar.h>

namespace Libraries::ViewerLibrary::View::Settings {

/// The one-row toolbar above the objects list of a settings panel: the
/// thumbnail list toolbar without the slider's pictures, whose progress is
/// reported through its status dispatcher, which merges several sources.
/// GUI thread only.
class ObjectsListToolBar : public Libraries::View::Widgets::ThumbnailListToolBar {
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

    using ThumbnailListToolBar::onDelayTimerTimeout;
    using ThumbnailListToolBar::onMenuButtonClicked;
    using ThumbnailListToolBar::onThumbnailSizeChanged;
    using ThumbnailListToolBar::onThumbnailSizeChanging;

public slots:
    /// The indicator shows at once for a delay under 1 ms, else once the
    /// delay has passed.
    void onProgressStarted(int delayMilliseconds);
    /// Held back until the delay has passed, then refreshed at most every
    /// 100 ms.
    void onProgressTextChanged(QString progressText);
    void onProgressStopped();

private:
    Libraries::View::Status::StatusDispatcher m_statusDispatcher;
};

} // namespace Libraries::ViewerLibrary::View::Settings
