/*
 * Adds the controls of a 2D view to the basic bar: exclusive radio buttons for the mouse mode, and
 * push buttons for view actions and switches. The constructor creates and connects them all. A
 * click on a mode button goes through onNavigationModeButtonClicked, which refreshes the tool tips
 * and then emits the signal for that mode; the other slots pass their event straight on. The bar
 * does not navigate by itself, so whoever listens to its signals does the work.
 */
#include <ViewerLibrary/View/Navigation/NavigationBar2D.h>

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

namespace Libraries::ViewerLibrary::View::Basics {

namespace {

// The texts are translated in this class's context where they are used.
constexpr const char* kSelectText = QT_TRANSLATE_NOOP(
    "Libraries::ViewerLibrary::View::Basics::NavigationBar2D", "Select cropping region");
constexpr const char* kSelectDisabledText
    = QT_TRANSLATE_NOOP("Libraries::ViewerLibrary::View::Basics::NavigationBar2D",
        "Select cropping region (disabled because selected texture cannot be edited)");
constexpr const char* kSelectActiveText
    = QT_TRANSLATE_NOOP("Libraries::ViewerLibrary::View::Basics::NavigationBar2D",
        "Select cropping region (Left mouse button to draw new region or resize existing region; "
        "Ctrl + right mouse button to move/rotate existing region)");

} // namespace

NavigationBar2D::NavigationBar2D(QWidget* host)
    : BasicNavigationBar(host)
{
    // A button group is exclusive by default, so checking one mode unchecks the others, including
    // the select button added further down.
    auto* modeGroup = new QButtonGroup(host);
    // Creates a mode button and records it with its two tool tips. The texts are stored
    // untranslated and go through tr() on use; the QT_TR_NOOP marks at the calls let the
    // translation tools find them.
    const auto addMode = [&](const char* name, const char* restingText, const char* activeText) {
        QRadioButton* button = createRadioButton(name, tr(restingText));
        modeGroup->addButton(button);
        addButton(button);
        // clicked reacts to the user but not to setChecked, so checking a mode from code emits no
        // mode signal.
        connect(
            button, &QRadioButton::clicked, this, &NavigationBar2D::onNavigationModeButtonClicked);
        m_modeButtons.push_back({ button, restingText, activeText });
        return button;
    };
    m_panButton = addMode("panButton", QT_TR_NOOP("Pan (Right mouse button)"),
        QT_TR_NOOP("Pan (Left or right mouse button)"));
    m_rotateButton
        = addMode("rotateButton", QT_TR_NOOP("Rotate"), QT_TR_NOOP("Rotate (Left mouse button)"));
    m_zoomButton = addMode(
        "zoomButton", QT_TR_NOOP("Zoom (Wheel)"), QT_TR_NOOP("Zoom (Left mouse button or wheel)"));
    m_moveLightButton = addMode("moveLightButton", QT_TR_NOOP("Move point light source"),
        QT_TR_NOOP("Move point light source (Left mouse button to drag; Wheel to adjust "
                   "distance)"));
    m_straightenHorizontallyButton = addMode("straightenHorizontallyButton",
        QT_TR_NOOP("Draw Line to Straighten Image Horizontally"),
        QT_TR_NOOP("Draw Line to Straighten Image Horizontally (Left mouse button)"));
    m_straightenVerticallyButton = addMode("straightenVerticallyButton",
        QT_TR_NOOP("Draw Line to Straighten Image Vertically"),
        QT_TR_NOOP("Draw Line to Straighten Image Vertically (Left mouse button)"));
    // The select button's text depends on its state, not on the table.
    m_selectButton = createRadioButton("selectButton", tr(kSelectText));
    modeGroup->addButton(m_selectButton);
    addButton(m_selectButton);
    connect(m_selectButton, &QRadioButton::clicked, this,
        &NavigationBar2D::onNavigationModeButtonClicked);
    addSeparator();

    const auto addPush = [&](const char* name, const QString& toolTip, bool checkable) {
        QPushButton* button = createPushButton(name, toolTip);
        button->setCheckable(checkable);
        addButton(button);
        return button;
    };
    connect(addPush("homeButton", tr("Home position"), false), &QPushButton::clicked, this,
        &NavigationBar2D::onHomePositionButtonClicked);
    connect(addPush("originalSizeButton", tr("Original size"), false), &QPushButton::clicked, this,
        &NavigationBar2D::onOriginalSizeButtonClicked);
    addSeparator();
    // Checkable buttons are connected through toggled, so a change made from code is reported as
    // well; the plain ones report clicks.
    connect(addPush("tileButton", tr("Tile"), true), &QPushButton::toggled, this,
        &NavigationBar2D::onTileButtonToggled);
    connect(addPush("alphaButton", tr("Alpha"), true), &QPushButton::toggled, this,
        &NavigationBar2D::onAlphaButtonToggled);
    connect(addPush("flipHorizontalButton", tr("Flip horizontally"), false), &QPushButton::clicked,
        this, &NavigationBar2D::onFlipHorizontalButtonClicked);
    connect(addPush("flipVerticalButton", tr("Flip vertically"), false), &QPushButton::clicked,
        this, &NavigationBar2D::onFlipVerticalButtonClicked);
    connect(addPush("linkButton", tr("Link"), true), &QPushButton::toggled, this,
        &NavigationBar2D::onLinkButtonToggled);
    // Comes last, when all buttons have been added.
    updateButtonSizes();
}

NavigationBar2D::~NavigationBar2D() = default;

void NavigationBar2D::onNavigationModeButtonClicked()
{
    // Relies on sender(), so this slot must be reached through a button's signal. Called directly
    // it would find no button, emit nothing and put the mode buttons back to their resting texts.
    const auto* clicked = qobject_cast<const QAbstractButton*>(sender());
    // Done before emitting, so listeners find the tool tips already updated. The select button's
    // check state is settled by then, as Qt changes it before it emits clicked.
    updateModeToolTips(clicked);
    if (clicked == m_panButton)
        Q_EMIT dragButtonClicked();
    else if (clicked == m_rotateButton)
        Q_EMIT rotateButtonClicked();
    else if (clicked == m_zoomButton)
        Q_EMIT zoomButtonClicked();
    else if (clicked == m_moveLightButton)
        Q_EMIT moveLightButtonClicked();
    else if (clicked == m_selectButton)
        Q_EMIT selectButtonClicked();
    else if (clicked == m_straightenHorizontallyButton)
        Q_EMIT straightenButtonClicked(false);
    else if (clicked == m_straightenVerticallyButton)
        Q_EMIT straightenButtonClicked(true);
}

void NavigationBar2D::updateModeToolTips(const QAbstractButton* clicked)
{
    // First puts back the resting text everywhere, so the previously active button loses its mouse
    // hints without having to be remembered.
    for (const ModeButton& mode : m_modeButtons)
        mode.button->setToolTip(tr(mode.restingText));
    for (const ModeButton& mode : m_modeButtons) {
        if (mode.button == clicked)
            mode.button->setToolTip(tr(mode.activeText));
    }
    // While the light moves, the wheel sets its distance, not the zoom.
    if (clicked == m_moveLightButton)
        m_zoomButton->setToolTip(tr("Zoom"));

    // A disabled host disables its children too, which says nothing about the texture. The
    // explanation therefore appears only when the host is enabled and the select button alone is
    // not.
    if (host()->isEnabled() && !m_selectButton->isEnabled())
        m_selectButton->setToolTip(tr(kSelectDisabledText));
    else if (m_selectButton->isChecked())
        m_selectButton->setToolTip(tr(kSelectActiveText));
    else
        m_selectButton->setToolTip(tr(kSelectText));
}

// This slot and those below only forward. Tile, alpha and link have no state here beyond the check
// state of their buttons, and each click on a flip button is a separate request.
void NavigationBar2D::onHomePositionButtonClicked()
{
    Q_EMIT homePositionButtonClicked();
}

void NavigationBar2D::onTileButtonToggled(bool checked)
{
    Q_EMIT tileButtonToggled(checked);
}

void NavigationBar2D::onAlphaButtonToggled(bool checked)
{
    Q_EMIT alphaButtonToggled(checked);
}

void NavigationBar2D::onOriginalSizeButtonClicked()
{
    Q_EMIT originalSizeButtonClicked();
}

void NavigationBar2D::onFlipHorizontalButtonClicked()
{
    Q_EMIT flipHorizontalButtonClicked();
}

void NavigationBar2D::onFlipVerticalButtonClicked()
{
    Q_EMIT flipVerticalButtonClicked();
}

void NavigationBar2D::onLinkButtonToggled(bool checked)
{
    Q_EMIT linkButtonToggled(checked);
}

} // namespace Libraries::ViewerLibrary::View::Basics
