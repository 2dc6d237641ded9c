/*
 * Builds the button bar that steers an ExtendedQGLViewer and keeps the two in step. Control runs
 * both ways: a click goes through a slot to the viewer's setTargetMode or setNavigationMode, and
 * the viewer's mode signals come back to check the matching button. The target buttons are held in
 * named members, while m_navigationButtons ties each navigation button to its mode and to two tool
 * tip texts. Those texts switch with the clicked button, because the active mode is the one
 * described as driven by the plain left mouse button.
 */
#include <ViewerLibrary/View/Navigation/NavigationBar3D.h>

#include <ViewerLibrary/View/Basics/ExtendedQGLViewer.h>

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

namespace Libraries::ViewerLibrary::View::Basics {

// The viewer must not be null: its signals are connected and its current modes read before the
// constructor returns. The order of the calls here is also the order of the buttons on the bar.
NavigationBar3D::NavigationBar3D(QWidget* host, ExtendedQGLViewer* viewer, bool withSelectButton)
    : BasicNavigationBar(host)
    , m_viewer(viewer)
{
    // Radio buttons under one parent exclude each other by default. The two button groups split
    // them, so that one target and one navigation mode can be checked at the same time.
    auto* targetGroup = new QButtonGroup(host);
    // All target buttons share one slot, which tells them apart by sender(), so the returned
    // pointers have to be kept in members for that comparison.
    const auto addTarget = [&](const char* name, const QString& toolTip) {
        QRadioButton* button = createRadioButton(name, toolTip);
        targetGroup->addButton(button);
        addButton(button);
        connect(button, &QRadioButton::clicked, this, &NavigationBar3D::onTargetModeButtonClicked);
        return button;
    };
    m_cameraButton = addTarget("cameraModeButton", tr("Manipulate camera"));
    m_objectButton = addTarget("objectModeButton", tr("Manipulate object (Ctrl)"));
    m_pointLightButton = addTarget("spotLightModeButton", tr("Manipulate point light source"));
    addSeparator();

    auto* navigationGroup = new QButtonGroup(host);
    const auto addNavigation = [&](const char* name, NavigationModeType mode,
                                   const char* restingText, const char* activeText) {
        QRadioButton* button = createRadioButton(name, tr(restingText));
        navigationGroup->addButton(button);
        addButton(button);
        connect(
            button, &QRadioButton::clicked, this, &NavigationBar3D::onNavigationModeButtonClicked);
        // The texts are stored untranslated. QT_TR_NOOP only marks the literals for the
        // translation tools, and tr() is applied whenever a tool tip is set.
        m_navigationButtons.push_back({ button, mode, restingText, activeText });
        return button;
    };
    // Without this button the table has no entry for Select, and navigationButton then returns
    // null for that mode.
    if (withSelectButton) {
        m_selectButton = addNavigation("selectButton", NavigationModeType::Select,
            QT_TR_NOOP("Select (Alt + left mouse button)"),
            QT_TR_NOOP("Select (Left mouse button)"));
    }
    addNavigation("rollButton", NavigationModeType::Roll, QT_TR_NOOP("Roll"),
        QT_TR_NOOP("Roll (Left mouse button)"));
    addNavigation("turnButton", NavigationModeType::Turn,
        QT_TR_NOOP("Turn (Shift + left mouse button)"), QT_TR_NOOP("Turn (Left mouse button)"));
    addNavigation("moveButton", NavigationModeType::Move, QT_TR_NOOP("Move (Right mouse button)"),
        QT_TR_NOOP("Move (Left or right mouse button)"));
    addNavigation("zoomButton", NavigationModeType::Zoom,
        QT_TR_NOOP("Zoom (Wheel or middle mouse button)"),
        QT_TR_NOOP("Zoom (Left mouse button or wheel)"));
    // Set centre keeps one text: it has no temporary form to name.
    QRadioButton* setCenterButton
        = createRadioButton("setCenterButton", tr("Set center of rotation"));
    navigationGroup->addButton(setCenterButton);
    addButton(setCenterButton);
    connect(
        setCenterButton, &QRadioButton::clicked, this, &NavigationBar3D::onSetCenterButtonClicked);
    // Entered in the table so that navigationButton finds it when the viewer switches to
    // SetCenter. The null texts make updateNavigationToolTips pass over it.
    m_navigationButtons.push_back(
        { setCenterButton, NavigationModeType::SetCenter, nullptr, nullptr });
    addSeparator();

    QPushButton* homeButton = createPushButton("homeButton", tr("Restore initial state"));
    addButton(homeButton);
    connect(homeButton, &QPushButton::clicked, this, &NavigationBar3D::onHomePositionButtonClicked);
    QPushButton* settingsButton = createPushButton("settingsButton", tr("Settings"));
    // Checkable, so that clicked carries the new on or off state to onSettingsButtonClicked.
    settingsButton->setCheckable(true);
    addButton(settingsButton);
    connect(settingsButton, &QPushButton::clicked, this, &NavigationBar3D::onSettingsButtonClicked);
    // Comes after the last addButton, since it resizes just the widgets registered so far.
    updateButtonSizes();

    connect(m_viewer, &ExtendedQGLViewer::targetModeChanged, this,
        &NavigationBar3D::onTargetModeChanged);
    connect(m_viewer, &ExtendedQGLViewer::navigationModeChanged, this,
        &NavigationBar3D::onNavigationModeChanged);
    // The signals report later changes only, so the modes the viewer already has are applied by
    // hand. The tool tips come last because they read the checked states set here.
    onTargetModeChanged(m_viewer->targetMode());
    onNavigationModeChanged(m_viewer->navigationMode());
    updateTargetToolTips();
}

NavigationBar3D::~NavigationBar3D() = default;

void NavigationBar3D::onTargetModeButtonClicked()
{
    // A radio button is already checked when clicked is emitted, so the tool tips can be worked
    // out from the checked states before the viewer is told.
    updateTargetToolTips();
    const QObject* clicked = sender();
    if (clicked == m_cameraButton)
        m_viewer->setTargetMode(TargetModeType::Camera);
    else if (clicked == m_objectButton)
        m_viewer->setTargetMode(TargetModeType::Object);
    else if (clicked == m_pointLightButton && !m_pointLightButton->isHidden())
        m_viewer->setTargetMode(TargetModeType::PointLight);
}

void NavigationBar3D::onNavigationModeButtonClicked()
{
    const auto* clicked = qobject_cast<const QAbstractButton*>(sender());
    // The clicked button is passed on and compared by address, so the tool tips do not depend on
    // which button the viewer's signal checks later.
    updateNavigationToolTips(clicked);
    for (const NavigationButton& navigation : m_navigationButtons) {
        if (navigation.button == clicked && !navigation.button->isHidden())
            m_viewer->setNavigationMode(navigation.mode);
    }
}

void NavigationBar3D::onSetCenterButtonClicked()
{
    m_viewer->setNavigationMode(NavigationModeType::SetCenter);
}

void NavigationBar3D::onHomePositionButtonClicked()
{
    m_viewer->restoreInitialState();
}

void NavigationBar3D::onSettingsButtonClicked(bool checked)
{
    Q_EMIT settingsModeChanged(checked);
}

// Follows mode changes that the viewer makes by itself as well as those started by a click.
// setChecked does not emit clicked, so this cannot call back into setTargetMode and start a loop.
void NavigationBar3D::onTargetModeChanged(TargetModeType newTargetMode)
{
    switch (newTargetMode) {
    case TargetModeType::Camera:
        m_cameraButton->setChecked(true);
        break;
    case TargetModeType::Object:
        m_objectButton->setChecked(true);
        break;
    case TargetModeType::PointLight:
        m_pointLightButton->setChecked(true);
        break;
    default:
        break;
    }
}

// A mode without a button leaves the checked button as it was.
void NavigationBar3D::onNavigationModeChanged(NavigationModeType newNavigationMode)
{
    if (QAbstractButton* button = navigationButton(newNavigationMode))
        button->setChecked(true);
}

// Linear search for the first entry with the mode. Returns null if there is none, so callers have
// to test the result.
QAbstractButton* NavigationBar3D::navigationButton(NavigationModeType mode) const
{
    for (const NavigationButton& navigation : m_navigationButtons) {
        if (navigation.mode == mode)
            return navigation.button;
    }
    return nullptr;
}

// Derives the three target texts from the checked states, so it has to run after those have
// changed. With the object button checked, for example, the camera text names Ctrl and the object
// text the left mouse button.
void NavigationBar3D::updateTargetToolTips()
{
    if (m_cameraButton->isChecked())
        m_cameraButton->setToolTip(tr("Manipulate camera (Left mouse button)"));
    else if (m_objectButton->isChecked())
        m_cameraButton->setToolTip(tr("Manipulate camera (Ctrl)"));
    else
        m_cameraButton->setToolTip(tr("Manipulate camera"));
    m_objectButton->setToolTip(m_objectButton->isChecked()
            ? tr("Manipulate object (Left mouse button)")
            : tr("Manipulate object (Ctrl)"));
    // The disabled state is tested first, as a button can be checked and disabled at once and the
    // reason for being disabled matters more.
    if (!m_pointLightButton->isEnabled())
        m_pointLightButton->setToolTip(tr("Manipulate point light source (disabled for "
                                          "environment maps)"));
    else if (m_pointLightButton->isChecked())
        m_pointLightButton->setToolTip(tr("Manipulate point light source (Left mouse button)"));
    else
        m_pointLightButton->setToolTip(tr("Manipulate point light source"));
}

// Gives the clicked button its active text and the others their resting text. A null argument
// matches no button and so puts all of them at rest.
void NavigationBar3D::updateNavigationToolTips(const QAbstractButton* clicked)
{
    for (const NavigationButton& navigation : m_navigationButtons) {
        if (navigation.restingText)
            navigation.button->setToolTip(
                tr(navigation.button == clicked ? navigation.activeText : navigation.restingText));
    }
}

} // namespace Libraries::ViewerLibrary::View::Basics
