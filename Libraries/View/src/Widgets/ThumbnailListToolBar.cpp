/*
 * Lays out a one-row bar with a menu button, cells that hold either an info text or a running
 * progress, and a thumbnail size slider. Slider changes leave as thumbnailSizeChanged, whose flag
 * is false for passing sizes and true for settled ones. A progress run goes from startProgress
 * through setProgressText to stopProgress, with m_progressActive marking the run. The one timer
 * first delays the appearance of the progress and then paces its text, which waits in
 * m_pendingProgressText between ticks.
 */
#include <Libraries/View/Widgets/ThumbnailListToolBar.h>

#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Widgets/ElideLabel.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/IntegerSlider.h>
#include <Libraries/View/Widgets/ProgressIndicator.h>

#include <QGridLayout>
#include <QLabel>
#include <QVariant>

#include <algorithm>

namespace Libraries::View::Widgets {

namespace {

constexpr int refreshMilliseconds = 100;

QLabel* addPictureLabel(QGridLayout* grid, int column, const QString& style)
{
    QLabel* label
        = Helpers::addLabel(QString(), Qt::AlignRight | Qt::AlignVCenter, grid, 0, column);
    label->setProperty("style", style);
    return label;
}

} // namespace

ThumbnailListToolBar::ThumbnailListToolBar(
    int firstSharedColumn, ThumbnailRange range, ThumbnailSizeLabels labels)
    : m_gridLayout(new QGridLayout(this))
    , m_range(range)
{
    m_gridLayout->setContentsMargins(12, 12, 13, 0);
    m_gridLayout->setHorizontalSpacing(2);

    m_menuButton = new IncompressiblePushButton();
    m_menuButton->setProperty("style", QStringLiteral("menuButton"));
    m_menuButton->setToolTip(tr("Show menu"));
    m_gridLayout->addWidget(m_menuButton, 0, 0);
    // The column before the shared ones serves as a gap, so firstSharedColumn has to be at least
    // 1.
    m_gridLayout->setColumnMinimumWidth(firstSharedColumn - 1, 9);

    // The indicator and the progress text share the counter's cells: only
    // one of the two shows at a time.
    const int column = firstSharedColumn;
    m_progressIndicator = new ProgressIndicator(nullptr);
    m_progressIndicator->setColor(QColor(255, 255, 255));
    m_gridLayout->addWidget(m_progressIndicator, 0, column);
    m_infoLabel = Helpers::addElideLabel(QString(), m_gridLayout, 0, column, 3, true);
    m_gridLayout->setColumnMinimumWidth(column + 1, 2);
    m_progressLabel = Helpers::addElideLabel(QString(), m_gridLayout, 0, column + 2);
    m_gridLayout->setColumnStretch(column + 2, 1);
    // Creates m_thumbnailSlider, so it has to come before the connections below.
    addThumbnailSlider(column + 3, labels);

    connect(m_menuButton, &QPushButton::clicked, this, &ThumbnailListToolBar::onMenuButtonClicked);
    // Without tracking, a drag emits sliderMoved while the value stays as it was; valueChanged
    // follows on release.
    connect(m_thumbnailSlider, &QSlider::sliderMoved, this,
        &ThumbnailListToolBar::onThumbnailSizeChanging);
    connect(m_thumbnailSlider, &QSlider::valueChanged, this,
        &ThumbnailListToolBar::onThumbnailSizeChanged);
    connect(&m_delayTimer, &QTimer::timeout, this, &ThumbnailListToolBar::onDelayTimerTimeout);
}

ThumbnailListToolBar::~ThumbnailListToolBar() = default;

void ThumbnailListToolBar::addThumbnailSlider(int column, ThumbnailSizeLabels labels)
{
    const bool withLabels = labels == ThumbnailSizeLabels::Shown;
    if (withLabels) {
        addPictureLabel(m_gridLayout, column, QStringLiteral("smallThumbnailsLabel"));
        m_gridLayout->setColumnMinimumWidth(column + 1, 2);
    } else {
        // Without pictures the wider gap keeps the slider off the text.
        m_gridLayout->setColumnMinimumWidth(column, 4);
    }
    // With labels the pictures take column and column + 4, with the slider at column + 2 between
    // two gaps. Without them there is one gap and the slider follows at column + 1.
    const int sliderColumn = withLabels ? column + 2 : column + 1;
    m_thumbnailSlider = IntegerSlider::addToGrid(
        m_range.minimum, m_range.maximum, 1, 10, m_range.initial, m_gridLayout, 0, sliderColumn);
    // Dragging reports passing sizes; the release reports the final one.
    m_thumbnailSlider->setTracking(false);
    m_thumbnailSlider->setMaximumWidth(200);
    m_gridLayout->setColumnMinimumWidth(sliderColumn, 25);
    m_gridLayout->setColumnStretch(sliderColumn, 1);
    if (withLabels) {
        m_gridLayout->setColumnMinimumWidth(sliderColumn + 1, 4);
        addPictureLabel(m_gridLayout, sliderColumn + 2, QStringLiteral("largeThumbnailsLabel"));
    }
}

int ThumbnailListToolBar::thumbnailSize() const
{
    return m_thumbnailSlider->value();
}

void ThumbnailListToolBar::setThumbnailSize(int size)
{
    // A size out of range falls back to the minimum, not to the nearest limit. In a range of 50 to
    // 200, a size of 250 becomes 50 here but 200 in setThumbnailSizeSilently.
    const bool inRange = size >= m_range.minimum && size <= m_range.maximum;
    {
        const QSignalBlocker blocker(m_thumbnailSlider);
        m_thumbnailSlider->setValue(inRange ? size : m_range.minimum);
    }
    // Emitted by hand because the slider was blocked, so listeners hear exactly one settled size
    // even if the value did not change.
    emit thumbnailSizeChanged(m_thumbnailSlider->value(), true);
}

void ThumbnailListToolBar::setThumbnailSizeSilently(int size)
{
    m_thumbnailSlider->setValueSilently(std::clamp(size, m_range.minimum, m_range.maximum));
}

void ThumbnailListToolBar::setInfoText(const QString& text)
{
    m_infoLabel->setText(text);
}

QString ThumbnailListToolBar::infoText() const
{
    return m_infoLabel->text();
}

QString ThumbnailListToolBar::progressText() const
{
    return m_progressLabel->text();
}

bool ThumbnailListToolBar::isProgressShown() const
{
    // Stays false during the start delay, when a run is active but its indicator has not appeared
    // yet.
    return m_progressIndicator->isAnimated();
}

void ThumbnailListToolBar::startProgress(int delayMilliseconds)
{
    m_progressActive = true;
    m_progressLabel->clear();
    m_pendingProgressText.clear();
    // With a delay the info text stays until the timer fires, so a run that stops earlier never
    // replaces it.
    if (delayMilliseconds > 0)
        m_delayTimer.start(delayMilliseconds);
    else
        showProgress();
}

void ThumbnailListToolBar::setProgressText(const QString& text)
{
    if (!m_progressActive)
        return;
    // While the timer runs, a newer text overwrites the pending one, so a burst of calls costs one
    // label update per tick. A run started without a delay leaves the timer off and sets its texts
    // directly.
    if (m_delayTimer.isActive())
        m_pendingProgressText = text;
    else
        m_progressLabel->setText(text);
}

void ThumbnailListToolBar::stopProgress()
{
    m_progressActive = false;
    // Without this stop, a pending tick would bring the progress back after the run has ended.
    m_delayTimer.stop();
    m_progressLabel->clear();
    m_pendingProgressText.clear();
    m_progressIndicator->stopAnimation();
    m_progressLabel->hide();
    m_infoLabel->show();
    update();
}

void ThumbnailListToolBar::onDelayTimerTimeout()
{
    m_progressLabel->setText(m_pendingProgressText);
    // The first tick reveals the progress; later ones only refresh the text, as startAnimation
    // would set the ring back to step 0.
    if (!m_progressIndicator->isAnimated())
        showProgress();
    // The delay timer goes on as the refresh of the progress text.
    if (m_delayTimer.interval() > refreshMilliseconds)
        m_delayTimer.setInterval(refreshMilliseconds);
}

void ThumbnailListToolBar::showProgress()
{
    m_infoLabel->hide();
    m_progressIndicator->startAnimation();
    m_progressLabel->show();
}

void ThumbnailListToolBar::onMenuButtonClicked()
{
    // The geometry is in the tool bar's coordinates, so a receiver has to map it before placing a
    // menu on the screen.
    emit menuButtonClicked(m_menuButton->geometry());
}

void ThumbnailListToolBar::onThumbnailSizeChanging(int value)
{
    emit thumbnailSizeChanged(value, false);
}

void ThumbnailListToolBar::onThumbnailSizeChanged(int value)
{
    emit thumbnailSizeChanged(value, true);
}

} // namespace Libraries::View::Widgets
