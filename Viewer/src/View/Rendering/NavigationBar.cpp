/*
 * Fills a scrollable bar with buttons for the target mode, the navigation mode, the initial view
 * and full screen, and keeps them in step with the 3D view. A click sets a mode on the view, and
 * the view's change signals check the matching button, so a change made elsewhere shows here too.
 * Full screen is not carried out here: the bar tracks the state in its button and announces it
 * through fullScreenModeChanged. Escape is the way back from it.
 */
#include <Viewer/View/Rendering/NavigationBar.h>

#include <ViewerLibrary/View/Basics/ExtendedQGLViewer.h>

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace Vistrel::Viewer::View::Rendering {

using Libraries::ViewerLibrary::View::Basics::ExtendedQGLViewer;
using Libraries::ViewerLibrary::View::Basics::NavigationModeType;
using Libraries::ViewerLibrary::View::Basics::TargetModeType;

NavigationBar::NavigationBar(QWidget* host, ExtendedQGLViewer* view)
    : ScrollableNavigationBar(host)
    , m_view(view)
{
    // Radio buttons with a common parent exclude one another by default. Separate groups let one
    // target mode and one navigation mode be checked at the same time.
    auto* targetGroup = new QButtonGroup(host);
    m_cameraModeButton = createRadioButton("cameraModeButton", tr("Manipulate camera"));
    m_objectModeButton = createRadioButton("objectModeButton", tr("Manipulate object (Ctrl)"));
    m_pointLightModeButton
        = createRadioButton("spotLightModeButton", tr("Manipulate point light source"));
    for (QRadioButton* button : { m_cameraModeButton, m_objectModeButton, m_pointLightModeButton })
        targetGroup->addButton(button);
    // The container stands in the column so that the button keeps its
    // place while it is disabled.
    m_pointLightContainer = new QWidget(host);
    // A widget without a cursor of its own shows that of its parent, so the container sets the
    // arrow explicitly.
    m_pointLightContainer->setCursor(Qt::ArrowCursor);
    auto* containerLayout = new QVBoxLayout(m_pointLightContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(m_pointLightModeButton);
    m_pointLightModeButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    addButton(m_cameraModeButton);
    addButton(m_objectModeButton);
    addButton(m_pointLightContainer);
    addSeparator();
    // clicked is used and not toggled, because toggled would also fire when the code checks a
    // button, and the mode would be sent back to the view.
    for (QRadioButton* button : { m_cameraModeButton, m_objectModeButton, m_pointLightModeButton })
        connect(button, &QRadioButton::clicked, this, &NavigationBar::onTargetModeButtonClicked);

    auto* navigationGroup = new QButtonGroup(host);
    m_rollButton = createRadioButton("rollButton", tr("Roll (Left mouse button)"));
    m_turnButton = createRadioButton("turnButton", tr("Turn (Shift + left mouse button)"));
    m_moveButton = createRadioButton("moveButton", tr("Move (Right mouse button)"));
    m_selectButton = createRadioButton("selectButton", tr("Select (Alt + left mouse button)"));
    m_zoomButton = createRadioButton("zoomButton", tr("Zoom (Wheel or middle mouse button)"));
    for (QRadioButton* button :
        { m_rollButton, m_turnButton, m_moveButton, m_selectButton, m_zoomButton }) {
        navigationGroup->addButton(button);
        addButton(button);
        connect(
            button, &QRadioButton::clicked, this, &NavigationBar::onNavigationModeButtonClicked);
    }
    addSeparator();

    m_homeButton = createPushButton("homeButton", tr("Restore initial state"));
    connect(m_homeButton, &QPushButton::clicked, this, &NavigationBar::onHomePositionButtonClicked);
    addButton(m_homeButton);

    m_fullScreenButton = createRadioButton("fullScreenButton", tr("Full Screen Mode"));
    connect(m_fullScreenButton, &QRadioButton::clicked, this,
        &NavigationBar::onFullScreenButtonClicked);
    addButton(m_fullScreenButton);
    // With the application context Escape works whichever window of the program has the focus. It
    // is enabled in full-screen mode alone, so at other times the key is left to other widgets.
    m_escapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), m_fullScreenButton);
    m_escapeShortcut->setContext(Qt::ApplicationShortcut);
    m_escapeShortcut->setEnabled(false);
    connect(m_escapeShortcut, &QShortcut::activated, this,
        &NavigationBar::onFullScreenShortcutActivated);

    // Called after the last addButton, so that the full set of buttons is there to be sized.
    updateButtonSizes();

    connect(
        m_view, &ExtendedQGLViewer::targetModeChanged, this, &NavigationBar::onTargetModeChanged);
    connect(m_view, &ExtendedQGLViewer::navigationModeChanged, this,
        &NavigationBar::onNavigationModeChanged);
}

NavigationBar::~NavigationBar() = default;

void NavigationBar::onTargetModeButtonClicked()
{
    // sender() is set just while a signal is being delivered. A direct call finds no matching
    // button and changes nothing.
    const QObject* clicked = sender();
    if (clicked == m_cameraModeButton)
        m_view->setTargetMode(TargetModeType::Camera);
    else if (clicked == m_objectModeButton)
        m_view->setTargetMode(TargetModeType::Object);
    else if (clicked == m_pointLightModeButton && !m_pointLightModeButton->isHidden())
        m_view->setTargetMode(TargetModeType::PointLight);
}

void NavigationBar::onNavigationModeButtonClicked()
{
    const QObject* clicked = sender();
    if (clicked == m_rollButton)
        m_view->setNavigationMode(NavigationModeType::Roll);
    else if (clicked == m_turnButton)
        m_view->setNavigationMode(NavigationModeType::Turn);
    else if (clicked == m_moveButton)
        m_view->setNavigationMode(NavigationModeType::Move);
    else if (clicked == m_zoomButton)
        m_view->setNavigationMode(NavigationModeType::Zoom);
    else if (clicked == m_selectButton && !m_selectButton->isHidden())
        m_view->setNavigationMode(NavigationModeType::Select);
}

void NavigationBar::onHomePositionButtonClicked()
{
    m_view->restoreInitialState();
}

// Serves both the button and, by way of onFullScreenShortcutActivated, the Escape key; sender()
// tells them apart. A click forces the button to checked, so clicking again while in full screen
// announces true once more. Tooltip, shortcut and signal all follow from the resulting check
// state.
void NavigationBar::onFullScreenButtonClicked()
{
    // Alone among its siblings, the radio button would uncheck on a second
    // click; full-screen mode is left through Escape only.
    if (sender() == m_fullScreenButton)
        m_fullScreenButton->setChecked(true);
    const bool fullScreen = m_fullScreenButton->isChecked();
    m_fullScreenButton->setToolTip(fullScreen ? tr("Normal Mode (ESC)") : tr("Full Screen Mode"));
    m_escapeShortcut->setEnabled(fullScreen);
    Q_EMIT fullScreenModeChanged(fullScreen);
}

// setChecked does not emit clicked, so the handler is called directly. During that call sender()
// is still the shortcut, so the button is not checked again, and the handler disables the shortcut
// and announces false.
void NavigationBar::onFullScreenShortcutActivated()
{
    m_fullScreenButton->setChecked(false);
    onFullScreenButtonClicked();
}

// Checking a button from code emits no clicked signal, so the view is not called back and no loop
// arises. The button group unchecks the previous button, and a mode without a button leaves the
// bar as it is.
void NavigationBar::onTargetModeChanged(TargetModeType newTargetMode)
{
    switch (newTargetMode) {
    case TargetModeType::Camera:
        m_cameraModeButton->setChecked(true);
        break;
    case TargetModeType::Object:
        m_objectModeButton->setChecked(true);
        break;
    case TargetModeType::PointLight:
        m_pointLightModeButton->setChecked(true);
        break;
    default:
        break;
    }
}

// Follows the view in the same way for the second button group, which is independent of the target
// mode.
void NavigationBar::onNavigationModeChanged(NavigationModeType newNavigationMode)
{
    switch (newNavigationMode) {
    case NavigationModeType::Roll:
        m_rollButton->setChecked(true);
        break;
    case NavigationModeType::Turn:
        m_turnButton->setChecked(true);
        break;
    case NavigationModeType::Move:
        m_moveButton->setChecked(true);
        break;
    case NavigationModeType::Select:
        m_selectButton->setChecked(true);
        break;
    case NavigationModeType::Zoom:
        m_zoomButton->setChecked(true);
        break;
    default:
        break;
    }
}

void NavigationBar::setPointLightModeEnabled(bool enabled)
{
    m_pointLightModeButton->setEnabled(enabled);
    // A mode that is being disabled must not stay active, so the bar and the view both fall back
    // to the camera. If another target mode is active it is kept, and enabling the button does not
    // select it.
    if (!enabled && m_pointLightModeButton->isChecked()) {
        m_cameraModeButton->setChecked(true);
        m_view->setTargetMode(TargetModeType::Camera);
    }
}

} // namespace Vistrel::Viewer::View::Rendering
