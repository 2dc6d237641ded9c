/*
 * Adds the floating-screen and full-screen buttons to a navigation bar, with F11 and Escape as
 * shortcuts. The check state of the full-screen button is the central state: shortcuts only change
 * it, and its toggled signal updates the shortcuts and announces the mode. The bar does not alter
 * any window itself; it emits signals and later reads the window state to choose its tool tips.
 */
#include <ViewerLibrary/View/Navigation/BasicNavigationBar.h>

#include <Libraries/View/Helpers/WindowHelpers.h>

#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>

namespace Libraries::ViewerLibrary::View::Basics {

BasicNavigationBar::BasicNavigationBar(QWidget* host)
    : ScrollableNavigationBar(host)
{
    m_floatingScreenButton = createPushButton("floatingScreenButton", tr("Floating Screen Mode"));
    m_floatingScreenButton->setCheckable(true);
    m_fullScreenButton = createPushButton("fullScreenButton", tr("Full Screen Mode"));
    m_fullScreenButton->setCheckable(true);
    addButton(m_floatingScreenButton);
    addButton(m_fullScreenButton);
    addSeparator();

    m_fullScreenShortcut = new QShortcut(QKeySequence(Qt::Key_F11), m_fullScreenButton);
    m_fullScreenShortcut->setContext(Qt::ApplicationShortcut);
    m_exitFullScreenShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), m_fullScreenButton);
    m_exitFullScreenShortcut->setContext(Qt::ApplicationShortcut);
    // Escape is enabled only in full-screen mode; as an application-wide shortcut it would
    // otherwise take the key from dialogs and other widgets.
    m_exitFullScreenShortcut->setEnabled(false);

    connect(m_floatingScreenButton, &QPushButton::clicked, this,
        &BasicNavigationBar::onFloatingScreenButtonClicked);
    // toggled, not clicked: the shortcuts and the floating-screen button
    // change the check state too, and the shortcut states must follow.
    connect(m_fullScreenButton, &QPushButton::toggled, this,
        &BasicNavigationBar::onFullScreenButtonClicked);
    connect(m_fullScreenShortcut, &QShortcut::activated, this,
        &BasicNavigationBar::onFullScreenShortcutActivated);
    connect(m_exitFullScreenShortcut, &QShortcut::activated, this,
        &BasicNavigationBar::onExitFullScreenShortcutActivated);
}

BasicNavigationBar::~BasicNavigationBar() = default;

void BasicNavigationBar::onFloatingScreenButtonClicked(bool checked)
{
    m_floatingMode = checked;
    if (m_fullScreenButton->isChecked()) {
        // Blocks the bar's signals, not the button's. onFullScreenButtonClicked still runs and
        // resets the shortcuts, but its fullScreenModeChanged is swallowed, so listeners get just
        // the floatingScreenModeChanged below.
        const bool wasBlocked = blockSignals(true);
        m_fullScreenButton->setChecked(false);
        blockSignals(wasBlocked);
    }
    queueToolTipUpdate();
    Q_EMIT floatingScreenModeChanged(checked);
}

void BasicNavigationBar::onFullScreenButtonClicked(bool checked)
{
    m_fullScreenShortcut->setEnabled(!checked);
    m_exitFullScreenShortcut->setEnabled(checked);
    queueToolTipUpdate();
    Q_EMIT fullScreenModeChanged(checked);
}

void BasicNavigationBar::onFullScreenShortcutActivated()
{
    // A hidden button means the mode is not on offer, so the shortcut must not switch it either.
    if (!m_fullScreenButton->isHidden())
        m_fullScreenButton->setChecked(true);
}

void BasicNavigationBar::onExitFullScreenShortcutActivated()
{
    if (!m_fullScreenButton->isHidden())
        m_fullScreenButton->setChecked(false);
}

void BasicNavigationBar::queueToolTipUpdate()
{
    // Queued because updateToolTips reads the real window state, which listeners may change only
    // in response to the signal emitted after this call.
    QMetaObject::invokeMethod(this, &BasicNavigationBar::updateToolTips, Qt::QueuedConnection);
}

void BasicNavigationBar::updateToolTips()
{
    const bool full = m_fullScreenButton->window()->isFullScreen();
    const bool floating
        = m_floatingScreenButton->window() != Libraries::View::Helpers::getMainWindow();
    QString floatingText;
    QString fullText;
    // The texts name the mode a click leads to. Full screen entered from floating mode returns
    // there on Escape, so only the full-screen button mentions ESC; otherwise both buttons lead
    // back to normal mode.
    if (full && m_floatingMode) {
        floatingText = tr("Normal Mode");
        fullText = tr("Floating Screen Mode (ESC)");
    } else if (full) {
        floatingText = tr("Normal Mode (ESC)");
        fullText = tr("Normal Mode (ESC)");
    } else if (floating) {
        floatingText = tr("Normal Mode");
        fullText = tr("Full Screen Mode");
    } else {
        floatingText = tr("Floating Screen Mode");
        fullText = tr("Full Screen Mode");
    }
    m_floatingScreenButton->setToolTip(floatingText);
    m_fullScreenButton->setToolTip(fullText);
}

} // namespace Libraries::ViewerLibrary::View::Basics
