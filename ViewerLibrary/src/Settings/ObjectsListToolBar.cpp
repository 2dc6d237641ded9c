/*
 * Fits the thumbnail tool bar to the list of scene objects. Work reported to its status dispatcher
 * comes back as signals, which the slots pass on to the bar's progress display, and the object
 * count is shown as the bar's info text.
 */
#include <ViewerLibrary/View/Settings/ObjectsListToolBar.h>

#include <Libraries/View/Widgets/IntegerSlider.h>

namespace Libraries::ViewerLibrary::View::Settings {

ObjectsListToolBar::ObjectsListToolBar()
    : ThumbnailListToolBar(2, { minimumThumbnailSize, maximumThumbnailSize, initialThumbnailSize },
        Libraries::View::Widgets::ThumbnailSizeLabels::None)
{
    thumbnailSlider()->setToolTip(tr("Thumbnail size"));
    using Libraries::View::Status::StatusDispatcher;
    connect(&m_statusDispatcher, &StatusDispatcher::progressStarted, this,
        &ObjectsListToolBar::onProgressStarted);
    connect(&m_statusDispatcher, &StatusDispatcher::progressTextChanged, this,
        &ObjectsListToolBar::onProgressTextChanged);
    connect(&m_statusDispatcher, &StatusDispatcher::progressStopped, this,
        &ObjectsListToolBar::onProgressStopped);
}

ObjectsListToolBar::~ObjectsListToolBar() = default;

// The caller words the text in full, such as "3 objects"; nothing is counted or translated here.
void ObjectsListToolBar::setObjectCountText(const QString& text)
{
    setInfoText(text);
}

QString ObjectsListToolBar::objectCountText() const
{
    return infoText();
}

// Passes the delay on unchanged; unlike SceneRenderingToolBar, these slots keep no timer or
// pending text of their own.
void ObjectsListToolBar::onProgressStarted(int delayMilliseconds)
{
    startProgress(delayMilliseconds);
}

void ObjectsListToolBar::onProgressTextChanged(QString progressText)
{
    setProgressText(progressText);
}

void ObjectsListToolBar::onProgressStopped()
{
    stopProgress();
}

} // namespace Libraries::ViewerLibrary::View::Settings
