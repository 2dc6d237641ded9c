#include <Viewer/View/Environments/EnvironmentsListToolBar.h>

#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Widgets/ElideLabel.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/IntegerSlider.h>
#include <Libraries/View/Widgets/ProgressIndicator.h>

#include <QGridLayout>
#include <QLabel>
#include <QVariant>

namespace Vistrel::Viewer::View::Environments {

namespace {

constexpr int minimumThumbnailSize = 160;
constexpr int maximumThumbnailSize = 400;
constexpr int initialThumbnailSize = 280;
constexpr int progressRefreshMilliseconds = 100;

} // namespace

EnvironmentsListToolBar::EnvironmentsListToolBar()
    : QWidget(nullptr)
{
    using namespace Libraries::View;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 13, 0);
    grid->setHorizontalSpacing(2);

    m_menuButton = new Widgets::IncompressiblePushButton();
    m_menuButton->setProperty("style", QStringLiteral("menuButton"));
    m_menuButton->setToolTip(tr("Show menu"));
    grid->addWidget(m_menuButton, 0, 0);
    grid->setColumnMinimumWidth(1, 9);

    m_progressIndicator = new Widgets::ProgressIndicator(nullptr);
    m_progressIndicator->setColor(QColor(255, 255, 255, 255));
    grid->addWidget(m_progressIndicator, 0, 2);
    m_infoLabel = Helpers::addElideLabel(QString(), grid, 0, 2, 3, true);
    grid->setColumnMinimumWidth(3, 2);
    m_progressLabel = Helpers::addElideLabel(QString(), grid, 0, 4, 1, false);
    grid->setColumnStretch(4, 1);

    m_smallThumbnailsLabel = Helpers::addLabel(QString(), grid, 0, 5);
    m_smallThumbnailsLabel->setProperty("style", QStringLiteral("smallThumbnailsLabel"));
    grid->setColumnMinimumWidth(6, 2);
    m_thumbnailSlider = Widgets::IntegerSlider::addToGrid(
        minimumThumbnailSize, maximumThumbnailSize, 1, 10, initialThumbnailSize, grid, 0, 7);
    m_thumbnailSlider->setTracking(false);
    m_thumbnailSlider->setMaximumWidth(200);
    grid->setColumnMinimumWidth(7, 25);
    grid->setColumnStretch(7, 1);
    grid->setColumnMinimumWidth(8, 4);
    m_largeThumbnailsLabel = Helpers::addLabel(QString(), grid, 0, 9);
    m_largeThumbnailsLabel->setProperty("style", QStringLiteral("largeThumbnailsLabel"));

    connect(
        m_menuButton, &QPushButton::clicked, this, &EnvironmentsListToolBar::onMenuButtonClicked);
    connect(m_thumbnailSlider, &QSlider::sliderMoved, this,
        &EnvironmentsListToolBar::onThumbnailSizeChanging);
    connect(m_thumbnailSlider, &QSlider::valueChanged, this,
        &EnvironmentsListToolBar::onThumbnailSizeChanged);
    connect(&m_delayTimer, SIGNAL(timeout()), this, SLOT(onDelayTimerTimeout()));
}

EnvironmentsListToolBar::~EnvironmentsListToolBar() = default;

int EnvironmentsListToolBar::thumbnailSize() const
{
    return m_thumbnailSlider->value();
}

void EnvironmentsListToolBar::setThumbnailSize(int size)
{
    if (size < minimumThumbnailSize || size > maximumThumbnailSize)
        size = minimumThumbnailSize;
    m_thumbnailSlider->setValueSilently(size);
    emit thumbnailSizeChanged(m_thumbnailSlider->value(), true);
}

void EnvironmentsListToolBar::setInfoText(const QString& text)
{
    m_infoLabel->setText(text);
}

QString EnvironmentsListToolBar::infoText() const
{
    return m_infoLabel->text();
}

QString EnvironmentsListToolBar::progressText() const
{
    return m_progressLabel->text();
}

void EnvironmentsListToolBar::showBusyDisplay()
{
    m_infoLabel->hide();
    m_progressIndicator->startAnimation();
    m_progressLabel->show();
}

void EnvironmentsListToolBar::startProgress(int delayMilliseconds)
{
    m_progressActive = true;
    m_progressLabel->setText(QString());
    m_pendingProgressText.clear();
    if (delayMilliseconds > 0)
        m_delayTimer.start(delayMilliseconds);
    else
        showBusyDisplay();
}

void EnvironmentsListToolBar::setProgressText(const QString& text)
{
    if (!m_progressActive)
        return;
    if (m_delayTimer.isActive())
        m_pendingProgressText = text;
    else
        m_progressLabel->setText(text);
}

void EnvironmentsListToolBar::onDelayTimerTimeout()
{
    m_progressLabel->setText(m_pendingProgressText);
    if (!m_progressIndicator->isAnimated())
        showBusyDisplay();
    if (m_delayTimer.interval() > progressRefreshMilliseconds)
        m_delayTimer.setInterval(progressRefreshMilliseconds);
}

void EnvironmentsListToolBar::stopProgress()
{
    m_progressActive = false;
    m_delayTimer.stop();
    m_progressLabel->setText(QString());
    m_pendingProgressText.clear();
    m_progressIndicator->stopAnimation();
    m_progressLabel->hide();
    m_infoLabel->show();
    m_infoLabel->update();
}

void EnvironmentsListToolBar::onMenuButtonClicked()
{
    emit menuButtonClicked(m_menuButton->geometry());
}

void EnvironmentsListToolBar::onThumbnailSizeChanging(int value)
{
    emit thumbnailSizeChanged(value, false);
}

void EnvironmentsListToolBar::onThumbnailSizeChanged(int value)
{
    emit thumbnailSizeChanged(value, true);
}

} // namespace Vistrel::Viewer::View::Environments
