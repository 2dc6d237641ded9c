#include <Viewer/View/Lists/ListToolBar.h>

#include "ListsResources.h"

#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Helpers/StyleSheets.h>
#include <Libraries/View/Widgets/ElideLabel.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/IntegerSlider.h>
#include <Libraries/View/Widgets/ProgressIndicator.h>

#include <QGridLayout>
#include <QLabel>
#include <QVariant>

namespace Vistrel::Viewer::View::Lists {

namespace {

constexpr int refreshMilliseconds = 100;

} // namespace

ListToolBar::ListToolBar(int firstSharedColumn, ThumbnailRange range)
    : m_gridLayout(new QGridLayout(this))
    , m_range(range)
{
    using namespace Libraries::View;
    registerListsResources();
    // The toolbar brings its own pictures; the application's sheet still
    // styles the rest.
    Helpers::appendStyleSheetFile(this, QStringLiteral(":/Viewer/Lists/ListToolBar.qss"));
    m_gridLayout->setContentsMargins(12, 12, 13, 0);
    m_gridLayout->setHorizontalSpacing(2);

    m_menuButton = new Widgets::IncompressiblePushButton();
    m_menuButton->setProperty("style", QStringLiteral("menuButton"));
    m_menuButton->setToolTip(tr("Show menu"));
    m_gridLayout->addWidget(m_menuButton, 0, 0);
    m_gridLayout->setColumnMinimumWidth(firstSharedColumn - 1, 9);

    const int column = firstSharedColumn;
    m_progressIndicator = new Widgets::ProgressIndicator(nullptr);
    m_progressIndicator->setColor(QColor(255, 255, 255));
    m_gridLayout->addWidget(m_progressIndicator, 0, column);
    m_infoLabel = Helpers::addElideLabel(QString(), m_gridLayout, 0, column, 3, true);
    m_gridLayout->setColumnMinimumWidth(column + 1, 2);
    m_progressLabel = Helpers::addElideLabel(QString(), m_gridLayout, 0, column + 2);
    m_gridLayout->setColumnStretch(column + 2, 1);

    m_smallThumbnailsLabel = Helpers::addLabel(
        QString(), Qt::AlignRight | Qt::AlignVCenter, m_gridLayout, 0, column + 3);
    m_smallThumbnailsLabel->setProperty("style", QStringLiteral("smallThumbnailsLabel"));
    m_gridLayout->setColumnMinimumWidth(column + 4, 2);
    m_thumbnailSlider = Widgets::IntegerSlider::addToGrid(
        m_range.minimum, m_range.maximum, 1, 10, m_range.initial, m_gridLayout, 0, column + 5);
    m_thumbnailSlider->setTracking(false);
    m_thumbnailSlider->setMaximumWidth(200);
    m_gridLayout->setColumnMinimumWidth(column + 5, 25);
    m_gridLayout->setColumnStretch(column + 5, 1);
    m_gridLayout->setColumnMinimumWidth(column + 6, 4);
    m_largeThumbnailsLabel = Helpers::addLabel(
        QString(), Qt::AlignRight | Qt::AlignVCenter, m_gridLayout, 0, column + 7);
    m_largeThumbnailsLabel->setProperty("style", QStringLiteral("largeThumbnailsLabel"));

    connect(m_menuButton, &QPushButton::clicked, this, &ListToolBar::onMenuButtonClicked);
    connect(m_thumbnailSlider, &QSlider::sliderMoved, this, &ListToolBar::onThumbnailSizeChanging);
    connect(m_thumbnailSlider, &QSlider::valueChanged, this, &ListToolBar::onThumbnailSizeChanged);
    connect(&m_delayTimer, &QTimer::timeout, this, &ListToolBar::onDelayTimerTimeout);
}

ListToolBar::~ListToolBar() = default;

int ListToolBar::thumbnailSize() const
{
    return m_thumbnailSlider->value();
}

void ListToolBar::setThumbnailSize(int size)
{
    const bool inRange = size >= m_range.minimum && size <= m_range.maximum;
    {
        const QSignalBlocker blocker(m_thumbnailSlider);
        m_thumbnailSlider->setValue(inRange ? size : m_range.minimum);
    }
    emit thumbnailSizeChanged(m_thumbnailSlider->value(), true);
}

void ListToolBar::setInfoText(const QString& text)
{
    m_infoLabel->setText(text);
}

QString ListToolBar::infoText() const
{
    return m_infoLabel->text();
}

QString ListToolBar::progressText() const
{
    return m_progressLabel->text();
}

void ListToolBar::startProgress(int delayMilliseconds)
{
    m_progressActive = true;
    m_progressLabel->clear();
    m_pendingProgressText.clear();
    if (delayMilliseconds > 0)
        m_delayTimer.start(delayMilliseconds);
    else
        showProgress();
}

void ListToolBar::setProgressText(const QString& text)
{
    if (!m_progressActive)
        return;
    if (m_delayTimer.isActive())
        m_pendingProgressText = text;
    else
        m_progressLabel->setText(text);
}

void ListToolBar::stopProgress()
{
    m_progressActive = false;
    m_delayTimer.stop();
    m_progressLabel->clear();
    m_pendingProgressText.clear();
    m_progressIndicator->stopAnimation();
    m_progressLabel->hide();
    m_infoLabel->show();
    update();
}

void ListToolBar::onDelayTimerTimeout()
{
    m_progressLabel->setText(m_pendingProgressText);
    if (!m_progressIndicator->isAnimated())
        showProgress();
    if (m_delayTimer.interval() > refreshMilliseconds)
        m_delayTimer.setInterval(refreshMilliseconds);
}

void ListToolBar::showProgress()
{
    m_infoLabel->hide();
    m_progressIndicator->startAnimation();
    m_progressLabel->show();
}

void ListToolBar::onMenuButtonClicked()
{
    emit menuButtonClicked(m_menuButton->geometry());
}

void ListToolBar::onThumbnailSizeChanging(int value)
{
    emit thumbnailSizeChanged(value, false);
}

void ListToolBar::onThumbnailSizeChanged(int value)
{
    emit thumbnailSizeChanged(value, true);
}

} // namespace Vistrel::Viewer::View::Lists
