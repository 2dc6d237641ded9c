#include <ViewerLibrary/View/Settings/ObjectsListToolBar.h>

#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Widgets/ElideLabel.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/IntegerSlider.h>
#include <Libraries/View/Widgets/ProgressIndicator.h>

#include <QGridLayout>
#include <QVariant>

#include <algorithm>

namespace Libraries::ViewerLibrary::View::Settings {

namespace {

constexpr int refreshMilliseconds = 100;

} // namespace

ObjectsListToolBar::ObjectsListToolBar()
    : m_gridLayout(new QGridLayout(this))
{
    using namespace Libraries::View;
    m_gridLayout->setContentsMargins(12, 12, 13, 0);
    m_gridLayout->setHorizontalSpacing(2);

    m_menuButton = new Widgets::IncompressiblePushButton();
    m_menuButton->setProperty("style", QStringLiteral("menuButton"));
    m_menuButton->setToolTip(tr("Show menu"));
    m_gridLayout->addWidget(m_menuButton, 0, 0);
    m_gridLayout->setColumnMinimumWidth(1, 9);

    // The indicator and the progress text share the count's cells: only
    // one of the two shows at a time.
    m_progressIndicator = new Widgets::ProgressIndicator(nullptr);
    m_progressIndicator->setColor(QColor(255, 255, 255));
    m_gridLayout->addWidget(m_progressIndicator, 0, 2);
    m_countLabel = Helpers::addElideLabel(QString(), m_gridLayout, 0, 2, 3, true);
    m_gridLayout->setColumnMinimumWidth(3, 2);
    m_progressLabel = Helpers::addElideLabel(QString(), m_gridLayout, 0, 4);
    m_progressLabel->hide();
    m_gridLayout->setColumnStretch(4, 1);

    m_gridLayout->setColumnMinimumWidth(5, 4);
    m_thumbnailSlider = Widgets::IntegerSlider::addToGrid(minimumThumbnailSize,
        maximumThumbnailSize, 1, 10, initialThumbnailSize, m_gridLayout, 0, 6);
    // Dragging reports passing sizes; the release reports the final one.
    m_thumbnailSlider->setTracking(false);
    m_thumbnailSlider->setMaximumWidth(200);
    m_thumbnailSlider->setToolTip(tr("Thumbnail size"));
    m_gridLayout->setColumnMinimumWidth(6, 25);
    m_gridLayout->setColumnStretch(6, 1);

    connect(m_menuButton, &QPushButton::clicked, this, &ObjectsListToolBar::onMenuButtonClicked);
    connect(m_thumbnailSlider, &QSlider::sliderMoved, this,
        &ObjectsListToolBar::onThumbnailSizeChanging);
    connect(m_thumbnailSlider, &QSlider::valueChanged, this,
        &ObjectsListToolBar::onThumbnailSizeChanged);
    connect(&m_delayTimer, &QTimer::timeout, this, &ObjectsListToolBar::onDelayTimerTimeout);
    using Libraries::View::Status::StatusDispatcher;
    connect(&m_statusDispatcher, &StatusDispatcher::progressStarted, this,
        &ObjectsListToolBar::onProgressStarted);
    connect(&m_statusDispatcher, &StatusDispatcher::progressTextChanged, this,
        &ObjectsListToolBar::onProgressTextChanged);
    connect(&m_statusDispatcher, &StatusDispatcher::progressStopped, this,
        &ObjectsListToolBar::onProgressStopped);
}

ObjectsListToolBar::~ObjectsListToolBar() = default;

void ObjectsListToolBar::setObjectCountText(const QString& text)
{
    m_countLabel->setText(text);
}

QString ObjectsListToolBar::objectCountText() const
{
    return m_countLabel->text();
}

QString ObjectsListToolBar::progressText() const
{
    return m_progressLabel->text();
}

bool ObjectsListToolBar::isProgressShown() const
{
    return m_progressIndicator->isAnimated();
}

int ObjectsListToolBar::thumbnailSize() const
{
    return m_thumbnailSlider->integerValue();
}

void ObjectsListToolBar::setThumbnailSizeSilently(int size)
{
    m_thumbnailSlider->setValueSilently(
        std::clamp(size, minimumThumbnailSize, maximumThumbnailSize));
}

void ObjectsListToolBar::onMenuButtonClicked()
{
    emit menuButtonClicked(m_menuButton->geometry());
}

void ObjectsListToolBar::onThumbnailSizeChanging(int value)
{
    emit thumbnailSizeChanged(value, false);
}

void ObjectsListToolBar::onThumbnailSizeChanged(int value)
{
    emit thumbnailSizeChanged(value, true);
}

void ObjectsListToolBar::onProgressStarted(int delayMilliseconds)
{
    m_progressLabel->clear();
    m_pendingProgressText.clear();
    m_running = true;
    if (delayMilliseconds < 1)
        showProgress();
    else
        m_delayTimer.start(delayMilliseconds);
}

void ObjectsListToolBar::onProgressTextChanged(QString progressText)
{
    if (!m_running)
        return;
    if (m_delayTimer.isActive())
        m_pendingProgressText = std::move(progressText);
    else
        m_progressLabel->setText(progressText);
}

void ObjectsListToolBar::onProgressStopped()
{
    m_running = false;
    m_delayTimer.stop();
    m_progressLabel->clear();
    m_pendingProgressText.clear();
    m_progressIndicator->stopAnimation();
    m_progressLabel->hide();
    m_countLabel->show();
    update();
}

void ObjectsListToolBar::onDelayTimerTimeout()
{
    m_progressLabel->setText(m_pendingProgressText);
    if (!m_progressIndicator->isAnimated())
        showProgress();
    if (m_delayTimer.interval() > refreshMilliseconds)
        m_delayTimer.setInterval(refreshMilliseconds);
}

void ObjectsListToolBar::showProgress()
{
    m_countLabel->hide();
    m_progressIndicator->startAnimation();
    m_progressLabel->show();
}

} // namespace Libraries::ViewerLibrary::View::Settings
