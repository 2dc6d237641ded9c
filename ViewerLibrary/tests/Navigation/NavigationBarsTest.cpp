// The ready-made navigation bars of the library: the full-screen and
// floating-screen buttons with their shortcuts and tool tips, the image
// view's tool modes with their signals and texts, and the 3D bar driving
// an extended viewer and following its mode changes.
#include <ViewerLibrary/View/Basics/ExtendedQGLViewer.h>
#include <ViewerLibrary/View/Navigation/BasicNavigationBar.h>
#include <ViewerLibrary/View/Navigation/NavigationBar2D.h>
#include <ViewerLibrary/View/Navigation/NavigationBar3D.h>

#include "ViewerTestTools.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

using namespace Libraries::ViewerLibrary::View::Basics;

/// The button of the column whose "button" property is `name`.
QAbstractButton* findButton(const QWidget* host, const char* name)
{
    // findChildren searches the whole subtree and returns hidden and disabled buttons too, so a
    // test can still fetch a button after hiding it.
    for (QAbstractButton* button : host->findChildren<QAbstractButton*>()) {
        if (button->property("button").toString() == QLatin1String(name))
            return button;
    }
    // ADD_FAILURE is used because the fatal gtest macros return void and so cannot stand in a
    // function that returns a value. The test is marked as failed but goes on.
    ADD_FAILURE() << "no button " << name;
    return nullptr;
}

// --- basic bar ---------------------------------------------------------------

struct ToolTipCase {
    const char* title;
    bool fullScreenWindow;
    // True makes the host the central widget of a QMainWindow, false makes it a child of a plain
    // top-level QWidget.
    bool inMainWindow;
    // The mode the bar must be in when the tips are read, reached by one click for true and two
    // for false.
    bool floatingMode;
    const char* floatingTip;
    const char* fullTip;
};

TEST(BasicNavigationBar, ToolTipsFollowTheWindowStateOnceTheQueueRuns)
{
    // The full-screen tip names where leaving full screen leads: with floating mode on it is the
    // floating screen, with it off the normal mode. The third row has floating mode off and still
    // expects "Normal Mode" on the floating button, so that text depends on the window and not on
    // the bar's flag alone.
    const ToolTipCase cases[] = {
        { "full screen, floating mode", true, true, true, "Normal Mode",
            "Floating Screen Mode (ESC)" },
        { "full screen", true, true, false, "Normal Mode (ESC)", "Normal Mode (ESC)" },
        { "window apart from the main window", false, false, false, "Normal Mode",
            "Full Screen Mode" },
        { "in the main window", false, true, false, "Floating Screen Mode", "Full Screen Mode" },
    };
    for (const ToolTipCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Both windows are declared before the bar, so the bar is destroyed first, while the host
        // that one of them owns still exists.
        QMainWindow mainWindow;
        QWidget apart;
        QWidget* host = c.inMainWindow ? new QWidget(&mainWindow) : new QWidget(&apart);
        if (c.inMainWindow)
            mainWindow.setCentralWidget(host);
        // The state belongs to the top-level window, so it is set on window() and not on the host,
        // which is a child in each row.
        host->window()->setWindowState(
            c.fullScreenWindow ? Qt::WindowFullScreen : Qt::WindowNoState);
        BasicNavigationBar bar(host);
        // The first click switches floating mode on, the second off again. Rows that end with it
        // off therefore also go through a mode change, which requests the tip update they wait
        // for.
        bar.floatingScreenButton()->click();
        if (!c.floatingMode)
            bar.floatingScreenButton()->click();
        ASSERT_EQ(bar.isFloatingMode(), c.floatingMode);
        // Only the two full-screen rows can tell an early update from a late one here, because the
        // other two expect this same text after the queue has run as well.
        EXPECT_EQ(bar.fullScreenButton()->toolTip(), QStringLiteral("Full Screen Mode"))
            << "changed before the queued update";
        // Delivers the queued update. Without it both tips would still be the ones from before the
        // clicks.
        QApplication::processEvents();
        EXPECT_EQ(bar.floatingScreenButton()->toolTip(), QLatin1String(c.floatingTip));
        EXPECT_EQ(bar.fullScreenButton()->toolTip(), QLatin1String(c.fullTip));
    }
}

TEST(BasicNavigationBar, FloatingClickLeavesFullScreenWithoutItsSignal)
{
    QWidget host;
    // The host is never shown in this test. The clicks work all the same, since
    // QAbstractButton::click() needs an enabled button but not a visible one.
    BasicNavigationBar bar(&host);
    QSignalSpy fullSpy(&bar, &BasicNavigationBar::fullScreenModeChanged);
    QSignalSpy floatingSpy(&bar, &BasicNavigationBar::floatingScreenModeChanged);

    bar.fullScreenButton()->click();
    ASSERT_EQ(fullSpy.count(), 1);
    // takeFirst() also empties the spy, so the count of 0 further down covers the floating click
    // alone.
    EXPECT_TRUE(fullSpy.takeFirst().at(0).toBool());
    EXPECT_FALSE(bar.fullScreenShortcut()->isEnabled());
    EXPECT_TRUE(bar.exitFullScreenShortcut()->isEnabled());

    bar.floatingScreenButton()->click();
    // The floating click unchecks the full-screen button, yet listeners hear of it only through
    // floatingScreenModeChanged(true). Code that tracks full screen by fullScreenModeChanged alone
    // misses this way out.
    EXPECT_FALSE(bar.fullScreenButton()->isChecked());
    EXPECT_EQ(fullSpy.count(), 0);
    ASSERT_EQ(floatingSpy.count(), 1);
    EXPECT_TRUE(floatingSpy.takeFirst().at(0).toBool());
    // The shortcuts still follow the unchecked button.
    EXPECT_TRUE(bar.fullScreenShortcut()->isEnabled());
    EXPECT_FALSE(bar.exitFullScreenShortcut()->isEnabled());
}

TEST(BasicNavigationBar, ShortcutsSwitchAShownButtonOnlyAndOnlyOneIsEnabled)
{
    QWidget host;
    BasicNavigationBar bar(&host);
    QSignalSpy fullSpy(&bar, &BasicNavigationBar::fullScreenModeChanged);
    EXPECT_TRUE(bar.fullScreenShortcut()->isEnabled());
    EXPECT_FALSE(bar.exitFullScreenShortcut()->isEnabled());

    // Emitting activated() directly runs the bar's reaction without key events, which would need
    // an active, focused window. It also bypasses the shortcut's enabled flag, so that flag is
    // checked separately.
    Q_EMIT bar.fullScreenShortcut()->activated();
    EXPECT_TRUE(bar.fullScreenButton()->isChecked());
    EXPECT_TRUE(bar.exitFullScreenShortcut()->isEnabled());
    Q_EMIT bar.exitFullScreenShortcut()->activated();
    EXPECT_FALSE(bar.fullScreenButton()->isChecked());
    EXPECT_TRUE(bar.fullScreenShortcut()->isEnabled());
    // Both shortcuts went through the signal: the first entry carries true, the second false.
    ASSERT_EQ(fullSpy.count(), 2);
    EXPECT_FALSE(fullSpy.at(1).at(0).toBool());

    // The switches above worked although the host was never shown, so what counts for the
    // shortcuts is a button hidden explicitly, not whether it is visible on screen.
    bar.fullScreenButton()->hide();
    Q_EMIT bar.fullScreenShortcut()->activated();
    EXPECT_FALSE(bar.fullScreenButton()->isChecked());
    // Checks the hidden button by hand, so that the exit shortcut has something it could undo.
    // With the button left unchecked the last expectation would say nothing about it.
    bar.fullScreenButton()->setChecked(true);
    Q_EMIT bar.exitFullScreenShortcut()->activated();
    EXPECT_TRUE(bar.fullScreenButton()->isChecked());
}

// --- 2D bar ------------------------------------------------------------------

struct ModeCase {
    const char* button;
    // The string made by SIGNAL(), which lets one table hold signals with different parameter
    // lists. It is matched at run time, so a renamed signal still compiles and shows up only as a
    // failing row.
    const char* signal;
    int straightenArgument; // -1: the signal has no argument
    const char* activeTip;
};

TEST(NavigationBar2D, ModeButtonsEmitTheirSignalAndNameTheirMouseButtons)
{
    // Both straighten buttons share one signal and differ in its argument: 0 expects false for
    // horizontal, 1 expects true for vertical. The row order matters, since the checks after the
    // loop rely on the vertical button being the last one clicked.
    const ModeCase cases[] = {
        { "panButton", SIGNAL(dragButtonClicked()), -1, "Pan (Left or right mouse button)" },
        { "rotateButton", SIGNAL(rotateButtonClicked()), -1, "Rotate (Left mouse button)" },
        { "zoomButton", SIGNAL(zoomButtonClicked()), -1, "Zoom (Left mouse button or wheel)" },
        { "moveLightButton", SIGNAL(moveLightButtonClicked()), -1,
            "Move point light source (Left mouse button to drag; Wheel to adjust distance)" },
        { "straightenHorizontallyButton", SIGNAL(straightenButtonClicked(bool)), 0,
            "Draw Line to Straighten Image Horizontally (Left mouse button)" },
        { "straightenVerticallyButton", SIGNAL(straightenButtonClicked(bool)), 1,
            "Draw Line to Straighten Image Vertically (Left mouse button)" },
    };
    QWidget host;
    NavigationBar2D bar(&host);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.button);
        // A new spy for each row counts that row's click only, although the bar is shared by all
        // rows.
        QSignalSpy spy(&bar, c.signal);
        findButton(&host, c.button)->click();
        ASSERT_EQ(spy.count(), 1);
        // The recorded argument list is empty for a signal without parameters, so reading its
        // first entry would be out of range.
        if (c.straightenArgument >= 0) {
            EXPECT_EQ(spy.at(0).at(0).toBool(), c.straightenArgument == 1);
        }
        EXPECT_EQ(findButton(&host, c.button)->toolTip(), QLatin1String(c.activeTip));
        // No row activates the select mode, so its text has to stay the plain one whichever other
        // mode is active.
        EXPECT_EQ(
            findButton(&host, "selectButton")->toolTip(), QStringLiteral("Select cropping region"));
    }
    // The last click rests every other mode; move light leaves zoom to the
    // wheel no more.
    EXPECT_EQ(
        findButton(&host, "panButton")->toolTip(), QStringLiteral("Pan (Right mouse button)"));
    EXPECT_EQ(findButton(&host, "zoomButton")->toolTip(), QStringLiteral("Zoom (Wheel)"));
    findButton(&host, "moveLightButton")->click();
    EXPECT_EQ(findButton(&host, "zoomButton")->toolTip(), QStringLiteral("Zoom"));
    // The straighten button was active until the click on move light, so losing the mouse button
    // from its text shows that the mode left behind is refreshed too.
    EXPECT_EQ(findButton(&host, "straightenVerticallyButton")->toolTip(),
        QStringLiteral("Draw Line to Straighten Image Vertically"));
}

TEST(NavigationBar2D, SelectTextSaysWhyTheButtonIsDisabled)
{
    QWidget host;
    NavigationBar2D bar(&host);
    QAbstractButton* select = findButton(&host, "selectButton");
    QSignalSpy spy(&bar, &NavigationBar2D::selectButtonClicked);
    select->click();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(select->toolTip(),
        QStringLiteral("Select cropping region (Left mouse button to draw new region or resize "
                       "existing region; Ctrl + right mouse button to move/rotate existing "
                       "region)"));
    // Disabling comes first and the click on another mode after it, because a mode click is what
    // makes the bar write the texts of its buttons anew.
    select->setEnabled(false);
    findButton(&host, "panButton")->click();
    EXPECT_EQ(select->toolTip(),
        QStringLiteral(
            "Select cropping region (disabled because selected texture cannot be edited)"));
    // A disabled host disables everything: no reason to name.
    host.setEnabled(false);
    // With the host disabled its buttons are disabled too, and click() does nothing on a disabled
    // button, so the slot is called by name. The tip still holds the "disabled because" text at
    // this point, so the check below fails if the slot is not found or does not run.
    QMetaObject::invokeMethod(&bar, "onNavigationModeButtonClicked");
    EXPECT_EQ(select->toolTip(), QStringLiteral("Select cropping region"));
}

TEST(NavigationBar2D, SwitchesAndActionsPassTheirStateOn)
{
    struct SwitchCase {
        const char* button;
        const char* signal;
        // True for switches, whose signal carries the new state; false for actions, whose signal
        // has no argument to read.
        bool checkable;
    };
    const SwitchCase cases[] = {
        { "homeButton", SIGNAL(homePositionButtonClicked()), false },
        { "originalSizeButton", SIGNAL(originalSizeButtonClicked()), false },
        { "flipHorizontalButton", SIGNAL(flipHorizontalButtonClicked()), false },
        { "flipVerticalButton", SIGNAL(flipVerticalButtonClicked()), false },
        { "tileButton", SIGNAL(tileButtonToggled(bool)), true },
        { "alphaButton", SIGNAL(alphaButtonToggled(bool)), true },
        { "linkButton", SIGNAL(linkButtonToggled(bool)), true },
    };
    QWidget host;
    NavigationBar2D bar(&host);
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.button);
        QSignalSpy spy(&bar, c.signal);
        // Two clicks give two signals for both kinds of button. A switch goes on and off again,
        // which also leaves it unchecked for the next row.
        findButton(&host, c.button)->click();
        findButton(&host, c.button)->click();
        ASSERT_EQ(spy.count(), 2);
        if (c.checkable) {
            EXPECT_TRUE(spy.at(0).at(0).toBool());
            EXPECT_FALSE(spy.at(1).at(0).toBool());
        }
    }
}

// --- 3D bar ------------------------------------------------------------------

/// Records what the bar asks of the viewer.
class RecordingViewer final : public ExtendedQGLViewer {
public:
    // The call is recorded and then passed on, so the viewer really changes its mode and
    // targetMode() can be checked as well.
    void setTargetMode(TargetModeType mode) override
    {
        targets.push_back(mode);
        ExtendedQGLViewer::setTargetMode(mode);
    }
    void setNavigationMode(NavigationModeType mode) override
    {
        navigations.push_back(mode);
        ExtendedQGLViewer::setNavigationMode(mode);
    }
    // Counts only and does not call the base class, so the home button can be tested without
    // resetting the viewer.
    void restoreInitialState() override { ++restores; }

    std::vector<TargetModeType> targets;
    std::vector<NavigationModeType> navigations;
    int restores = 0;
};

class NavigationBar3DTest : public ::testing::Test {
protected:
    // Each test calls this first, since m_bar is null until then and the choice of a select button
    // is made in the bar's constructor.
    void build(bool withSelectButton)
    {
        // The viewer is passed twice, once as the widget that holds the buttons and once as the
        // viewer the bar drives. The look test at the end uses two different objects for these
        // roles.
        m_bar = std::make_unique<NavigationBar3D>(&m_viewer, &m_viewer, withSelectButton);
    }
    QAbstractButton* button(const char* name) const { return findButton(&m_viewer, name); }

    RecordingViewer m_viewer;
    // Declared after m_viewer, so the bar is destroyed before the viewer it refers to.
    std::unique_ptr<NavigationBar3D> m_bar;
};

TEST_F(NavigationBar3DTest, TargetButtonsSetTheViewerModeAndTheirTexts)
{
    build(true);
    // The Ctrl hint belongs to whichever of camera and object is not active. While the point light
    // is active, the camera text has no hint.
    button("objectModeButton")->click();
    EXPECT_EQ(m_viewer.targetMode(), TargetModeType::Object);
    EXPECT_EQ(button("cameraModeButton")->toolTip(), QStringLiteral("Manipulate camera (Ctrl)"));
    EXPECT_EQ(button("objectModeButton")->toolTip(),
        QStringLiteral("Manipulate object (Left mouse button)"));

    button("spotLightModeButton")->click();
    EXPECT_EQ(m_viewer.targetMode(), TargetModeType::PointLight);
    EXPECT_EQ(button("cameraModeButton")->toolTip(), QStringLiteral("Manipulate camera"));
    EXPECT_EQ(button("spotLightModeButton")->toolTip(),
        QStringLiteral("Manipulate point light source (Left mouse button)"));

    button("cameraModeButton")->click();
    EXPECT_EQ(m_viewer.targetMode(), TargetModeType::Camera);
    EXPECT_EQ(button("cameraModeButton")->toolTip(),
        QStringLiteral("Manipulate camera (Left mouse button)"));
    EXPECT_EQ(button("objectModeButton")->toolTip(), QStringLiteral("Manipulate object (Ctrl)"));

    // The reason for the disabled state is checked after a click on another target, which
    // refreshes the texts.
    button("spotLightModeButton")->setEnabled(false);
    button("objectModeButton")->click();
    EXPECT_EQ(button("spotLightModeButton")->toolTip(),
        QStringLiteral("Manipulate point light source (disabled for environment maps)"));

    // A hidden point-light button sets nothing.
    m_viewer.targets.clear();
    // Enabled again before hiding, because a disabled button ignores click() and the list would
    // stay empty for the wrong reason. A hidden one still reacts to click(), so here it is the bar
    // that must hold the call back.
    button("spotLightModeButton")->setEnabled(true);
    button("spotLightModeButton")->hide();
    button("spotLightModeButton")->click();
    EXPECT_TRUE(m_viewer.targets.empty());
}

TEST_F(NavigationBar3DTest, NavigationButtonsSetTheirModeAndNameTheLeftButton)
{
    struct NavigationCase {
        const char* button;
        NavigationModeType mode;
        const char* activeTip;
        const char* restingTip;
    };
    const NavigationCase cases[] = {
        { "rollButton", NavigationModeType::Roll, "Roll (Left mouse button)", "Roll" },
        { "turnButton", NavigationModeType::Turn, "Turn (Left mouse button)",
            "Turn (Shift + left mouse button)" },
        { "moveButton", NavigationModeType::Move, "Move (Left or right mouse button)",
            "Move (Right mouse button)" },
        { "selectButton", NavigationModeType::Select, "Select (Left mouse button)",
            "Select (Alt + left mouse button)" },
        { "zoomButton", NavigationModeType::Zoom, "Zoom (Left mouse button or wheel)",
            "Zoom (Wheel or middle mouse button)" },
        { "setCenterButton", NavigationModeType::SetCenter, nullptr, nullptr },
    };
    build(true);
    for (const NavigationCase& c : cases) {
        SCOPED_TRACE(c.button);
        // Drops the calls of earlier rows, so that the size of 1 shows that one click sets the
        // mode exactly once.
        m_viewer.navigations.clear();
        button(c.button)->click();
        ASSERT_EQ(m_viewer.navigations.size(), 1u);
        EXPECT_EQ(m_viewer.navigations.front(), c.mode);
        if (c.activeTip) {
            EXPECT_EQ(button(c.button)->toolTip(), QLatin1String(c.activeTip));
        }
    }
    // The set-center button was clicked last, so the modes compared here are inactive. Turn, for
    // example, must have gone back from "Turn (Left mouse button)" to "Turn (Shift + left mouse
    // button)".
    for (const NavigationCase& c : cases) {
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        if (c.restingTip && std::string(c.button) != "zoomButton") {
            EXPECT_EQ(button(c.button)->toolTip(), QLatin1String(c.restingTip)) << c.button;
        }
    }
}

TEST_F(NavigationBar3DTest, ViewerModeChangesCheckTheirButtonsAndEndedTemporaryModesNothing)
{
    build(true);
    m_viewer.setTargetMode(TargetModeType::Object);
    EXPECT_TRUE(button("objectModeButton")->isChecked());
    // Emitting the signal by hand leaves the viewer's own mode alone and tests only the bar's
    // reaction. None matches no button, so the checked one must stay checked.
    Q_EMIT m_viewer.targetModeChanged(TargetModeType::None);
    EXPECT_TRUE(button("objectModeButton")->isChecked());

    // Zoom stands last because the check after the loop expects its button to survive the None
    // mode.
    const std::pair<NavigationModeType, const char*> checks[] = {
        { NavigationModeType::Roll, "rollButton" },
        { NavigationModeType::Turn, "turnButton" },
        { NavigationModeType::Move, "moveButton" },
        { NavigationModeType::Select, "selectButton" },
        { NavigationModeType::SetCenter, "setCenterButton" },
        { NavigationModeType::Zoom, "zoomButton" },
    };
    for (const auto& [mode, name] : checks) {
        Q_EMIT m_viewer.navigationModeChanged(mode);
        EXPECT_TRUE(button(name)->isChecked()) << name;
    }
    Q_EMIT m_viewer.navigationModeChanged(NavigationModeType::None);
    EXPECT_TRUE(button("zoomButton")->isChecked());
}

TEST_F(NavigationBar3DTest, BarWithoutSelectButtonIgnoresTheSelectMode)
{
    build(false);
    // selectButton() is null for such a bar, so callers have to test it before use.
    EXPECT_EQ(m_bar->selectButton(), nullptr);
    // Loops over the buttons itself because findButton() would report the missing button as a
    // failure.
    for (QAbstractButton* b : m_viewer.findChildren<QAbstractButton*>())
        EXPECT_NE(b->property("button").toString(), QStringLiteral("selectButton"));
    button("moveButton")->click();
    Q_EMIT m_viewer.navigationModeChanged(NavigationModeType::Select);
    EXPECT_TRUE(button("moveButton")->isChecked());
}

TEST_F(NavigationBar3DTest, HomeRestoresTheViewerAndSettingsReportTheirState)
{
    build(true);
    QSignalSpy spy(m_bar.get(), &NavigationBar3D::settingsModeChanged);
    button("homeButton")->click();
    EXPECT_EQ(m_viewer.restores, 1);
    button("settingsButton")->click();
    button("settingsButton")->click();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

// --- look --------------------------------------------------------------------

TEST(NavigationBarLook, StyleSheetDrawsIconsAndMarksTheCheckedModes)
{
    // The viewer is separate from the host, so the grabbed picture shows the bar on a plain widget
    // without any OpenGL content.
    RecordingViewer viewer;
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    // A fixed window colour keeps the desktop's palette out of the picture that is compared with
    // the reference.
    palette.setColor(QPalette::Window, QColor(20, 24, 28));
    host.setPalette(palette);
    host.resize(80, 640);
    NavigationBar3D bar(&host, &viewer);
    // Both modes are set on the viewer after the bar exists, so the checked look comes from the
    // bar following the viewer. Target and navigation are separate groups, which is why two
    // buttons are checked at once.
    viewer.setTargetMode(TargetModeType::Object);
    viewer.setNavigationMode(NavigationModeType::Turn);
    bar.setPosition(20, 20);
    host.show();
    QApplication::processEvents();
    const QImage picture = host.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Inside the rounded border: checked buttons are blue, the others grey.
    const auto corner = [&](const char* name) {
        // Four pixels in from the button's corner, translated to host coordinates: a button at
        // (20, 20) is sampled at (24, 24).
        const QPoint topLeft = findButton(&host, name)->mapTo(&host, QPoint(4, 4));
        return QColor(picture.pixel(topLeft));
    };
    for (const char* name : { "objectModeButton", "turnButton" }) {
        const QColor checked = corner(name);
        // Blue has to lead red by more than 60, so a red of 50 needs a blue of at least 111.
        // Unchecked buttons must keep the two less than 20 apart, which leaves a clear gap between
        // the two looks.
        EXPECT_GT(checked.blue(), checked.red() + 60) << name;
    }
    for (const char* name : { "cameraModeButton", "rollButton", "homeButton" }) {
        const QColor unchecked = corner(name);
        EXPECT_LT(std::abs(unchecked.blue() - unchecked.red()), 20) << name;
    }
    EXPECT_TRUE(matchesReference(QStringLiteral("navigation-bar-3d"), picture, 12, 0.01));
}

} // namespace
