/*
 * Lays out a one-row bar with a menu button, scene name, busy indicator, progress text and
 * exposure controls, and shows in it how running work gets on. Calls that start, describe or stop
 * progress go into the status dispatcher, and its signals come back to the slots that update the
 * label and the indicator. A start with a delay holds both back until the timer fires, so work
 * that stops sooner never shows. The name and the exposure have no copy here: the widgets
 * themselves hold them.
 */
#include <ViewerLibrary/View/Scene/SceneRenderingToolBar.h>

#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Status/StatusDispatcher.h>
#include <Libraries/View/Widgets/DoubleSlider.h>
#include <Libraries/View/Widgets/ElideLabel.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/ProgressIndicator.h>
#include <Libraries/View/Widgets/ToolBarOverflow.h>

#include <QAbstractSpinBox>
#include <QGridLayout>
#include <QLabel>

namespace Libraries::ViewerLibrary::View::Scene {

namespace {

// Upper limit for the timer period once the first delay has run out. It sets how often the label
// picks up a new text.
constexpr int kRefreshMilliseconds = 100;

} // namespace

SceneRenderingToolBar::SceneRenderingToolBar()
    : m_statusDispatcher(std::make_unique<Libraries::View::Status::StatusDispatcher>())
{
    namespace Helpers = Libraries::View::Helpers;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 6, 0, 4);
    grid->setHorizontalSpacing(2);

    m_menuButton = new Libraries::View::Widgets::IncompressiblePushButton();
    m_menuButton->setProperty("style", QStringLiteral("menuButton"));
    m_menuButton->setToolTip(tr("Show menu"));
    grid->addWidget(m_menuButton, 0, 0);
    // Widgets sit in even columns; the odd ones are empty gaps that have only a minimum width.
    grid->setColumnMinimumWidth(1, 6);
    m_nameLabel = Helpers::addElideLabel(QString(), grid, 0, 2, 1, true);
    grid->setColumnMinimumWidth(3, 1);
    m_busyIndicator = new Libraries::View::Widgets::ProgressIndicator(nullptr);
    m_busyIndicator->setColor(QColor(255, 255, 255, 255));
    grid->addWidget(m_busyIndicator, 0, 4);
    grid->setColumnMinimumWidth(5, 2);
    m_progressLabel = Helpers::addElideLabel(QString(), grid, 0, 6);
    // This column and the slider's column share the spare width equally until the slider reaches
    // its maximum of 150 pixels.
    grid->setColumnStretch(6, 1);
    grid->setColumnMinimumWidth(7, 10);
    QLabel* exposureLabel = Helpers::addLabel(tr("Exposure:"), grid, 0, 8);
    grid->setColumnMinimumWidth(9, 7);
    m_exposureSlider = Helpers::addDoubleSlider(0.0, 2.0, 0.01, 0.1, 1.0, grid, 0, 10);
    m_exposureSlider->setMaximumWidth(150);
    grid->setColumnMinimumWidth(10, 50);
    grid->setColumnStretch(10, 1);
    grid->setColumnMinimumWidth(11, 6);
    Helpers::addSliderSpinBox(m_exposureSlider, 2, grid, 0, 12);
    // The spin box is fetched back from the cell it was just placed in, so the column here must
    // match the one in the call above.
    if (auto* spinBox = qobject_cast<QAbstractSpinBox*>(grid->itemAtPosition(0, 12)->widget()))
        spinBox->setAccelerated(true);
    grid->setColumnMinimumWidth(13, 2);
    // At the width of a small window the exposure does not fit beside what
    // derived bars add: it stays in reach behind an extension button.
    m_overflow = new Libraries::View::Widgets::ToolBarOverflow(this, grid);
    m_overflow->addGroup(exposureLabel);

    connect(&m_delayTimer, &QTimer::timeout, this, &SceneRenderingToolBar::onDelayTimerTimeout);
    using Libraries::View::Status::StatusDispatcher;
    connect(m_statusDispatcher.get(), &StatusDispatcher::progressStarted, this,
        &SceneRenderingToolBar::onProgressStarted);
    connect(m_statusDispatcher.get(), &StatusDispatcher::progressTextChanged, this,
        &SceneRenderingToolBar::onProgressTextChanged);
    connect(m_statusDispatcher.get(), &StatusDispatcher::progressStopped, this,
        &SceneRenderingToolBar::onProgressStopped);
    connect(m_menuButton, &QPushButton::clicked, this, &SceneRenderingToolBar::onMenuButtonClicked);
    connect(m_exposureSlider, &Libraries::View::Widgets::DoubleSlider::sliderValueChanged, this,
        &SceneRenderingToolBar::exposureChanged);
}

SceneRenderingToolBar::~SceneRenderingToolBar() = default;

QSize SceneRenderingToolBar::minimumSizeHint() const
{
    // The width comes from the overflow helper rather than from the layout, whose own minimum
    // would count the widgets showing in the row.
    return { m_overflow->minimumWidth(), QWidget::minimumSizeHint().height() };
}

double SceneRenderingToolBar::getExposure() const
{
    return m_exposureSlider->doubleValue();
}

void SceneRenderingToolBar::setExposure(double exposure)
{
    m_exposureSlider->setDoubleValue(exposure);
}

void SceneRenderingToolBar::setSceneName(const QString& name)
{
    m_nameLabel->setText(name);
}

QString SceneRenderingToolBar::sceneName() const
{
    return m_nameLabel->text();
}

QString SceneRenderingToolBar::progressText() const
{
    return m_progressLabel->text();
}

bool SceneRenderingToolBar::isBusyIndicatorAnimated() const
{
    return m_busyIndicator->isAnimated();
}

void SceneRenderingToolBar::startProgress(int id, int delayMilliseconds)
{
    m_statusDispatcher->startProgress(id, delayMilliseconds);
}

void SceneRenderingToolBar::setProgressText(int id, const QString& text)
{
    m_statusDispatcher->setProgressText(id, text);
}

void SceneRenderingToolBar::stopProgress(int id)
{
    m_statusDispatcher->stopProgress(id);
}

void SceneRenderingToolBar::onProgressStarted(int delayMilliseconds)
{
    m_progressActive = true;
    m_progressLabel->clear();
    m_pendingProgressText.clear();
    // Without a delay the timer is not started, so later texts go straight to the label.
    if (delayMilliseconds < 1) {
        m_busyIndicator->startAnimation();
    } else {
        // The timer repeats so that it stays active after the first tick, which keeps later texts
        // passing through m_pendingProgressText instead of redrawing the label one by one.
        m_delayTimer.setSingleShot(false);
        m_delayTimer.start(delayMilliseconds);
    }
}

void SceneRenderingToolBar::onProgressTextChanged(const QString& progressText)
{
    // A text that arrives before a start or after a stop is dropped, or it would stay on an idle
    // bar.
    if (!m_progressActive)
        return;
    // Only the latest text is kept: of three that arrive within one period, the label shows the
    // third.
    if (m_delayTimer.isActive())
        m_pendingProgressText = progressText;
    else
        m_progressLabel->setText(progressText);
}

void SceneRenderingToolBar::onDelayTimerTimeout()
{
    m_progressLabel->setText(m_pendingProgressText);
    if (!m_busyIndicator->isAnimated())
        m_busyIndicator->startAnimation();
    // With a delay of 1000 the first tick comes after 1000 ms and the next ones every 100 ms; a
    // delay of 50 keeps its 50 ms.
    if (m_delayTimer.interval() > kRefreshMilliseconds)
        m_delayTimer.setInterval(kRefreshMilliseconds);
}

void SceneRenderingToolBar::onProgressStopped()
{
    m_progressActive = false;
    // A timer left running would start the indicator again at its next tick.
    m_delayTimer.stop();
    m_progressLabel->clear();
    m_pendingProgressText.clear();
    m_busyIndicator->stopAnimation();
}

void SceneRenderingToolBar::onMenuButtonClicked()
{
    // The rectangle is in this bar's coordinates, so a receiver has to map it before placing a
    // menu on the screen.
    Q_EMIT menuButtonClicked(m_menuButton->geometry());
}

} // namespace Libraries::ViewerLibrary::View::Scene
