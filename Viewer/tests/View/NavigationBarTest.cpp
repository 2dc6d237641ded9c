// The application's navigation bar on an extended viewer: its column in
// order with its group ends, the modes its clicks set, the buttons that
// follow the viewer's own mode changes, the point-light button handing the
// target back to the camera, and the Escape shortcut that works only in
// full-screen mode.
#include <Viewer/View/Rendering/NavigationBar.h>

#include <ViewerLibrary/View/Basics/ExtendedQGLViewer.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using Libraries::ViewerLibrary::View::Basics::ExtendedQGLViewer;
using Libraries::ViewerLibrary::View::Basics::NavigationModeType;
using Libraries::ViewerLibrary::View::Basics::TargetModeType;
using Vistrel::Viewer::View::Rendering::NavigationBar;

// Notes each mode the viewer is asked for and then passes it on to the base, so a test can check
// both how often the bar called and which mode the viewer ended in.
class RecordingViewer final : public ExtendedQGLViewer {
public:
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
    // Counts only and leaves the base out, so the home button changes no view state here.
    void restoreInitialState() override { ++restores; }

    std::vector<TargetModeType> targets;
    std::vector<NavigationModeType> navigations;
    int restores = 0;
};

class NavigationBarTest : public ::testing::Test {
protected:
    NavigationBarTest()
    {
        m_viewer.resize(200, 600);
        m_bar = std::make_unique<NavigationBar>(&m_viewer, &m_viewer);
    }

    // Finds a button by its dynamic "button" property, not by its object name. A miss records a
    // failure and returns null, because the ASSERT macros cannot be used in a function that
    // returns a value.
    QAbstractButton* button(const char* name) const
    {
        for (QAbstractButton* b : m_viewer.findChildren<QAbstractButton*>()) {
            if (b->property("button").toString() == QLatin1String(name))
                return b;
        }
        ADD_FAILURE() << "no button " << name;
        return nullptr;
    }

    RecordingViewer m_viewer;
    // Declared after the viewer, so it is destroyed first, while the viewer it was given still
    // exists.
    std::unique_ptr<NavigationBar> m_bar;
};

TEST_F(NavigationBarTest, ColumnHoldsTheButtonsInOrderWithTwoGroupEnds)
{
    struct Entry {
        const char* name;
        const char* toolTip;
        // Expected top edge in pixels. Buttons are 40 high with a spacing of 4, so tops step by
        // 44: 20, 64, 108. A group end adds 8 more, which gives 108 + 52 = 160 and 336 + 52 = 388.
        int top;
    };
    // Group ends after the point light and after zoom add two spacings.
    const Entry column[] = {
        { "cameraModeButton", "Manipulate camera", 20 },
        { "objectModeButton", "Manipulate object (Ctrl)", 64 },
        { "spotLightModeButton", "Manipulate point light source", 108 },
        { "rollButton", "Roll (Left mouse button)", 160 },
        { "turnButton", "Turn (Shift + left mouse button)", 204 },
        { "moveButton", "Move (Right mouse button)", 248 },
        { "selectButton", "Select (Alt + left mouse button)", 292 },
        { "zoomButton", "Zoom (Wheel or middle mouse button)", 336 },
        { "homeButton", "Restore initial state", 388 },
        { "fullScreenButton", "Full Screen Mode", 432 },
    };
    m_bar->setPosition(20, 20);
    // Must stop the test on a mismatch, since the loop below indexes ten widgets.
    ASSERT_EQ(m_bar->widgets().size(), 10);
    for (int index = 0; index < 10; ++index) {
        const Entry& entry = column[index];
        SCOPED_TRACE(entry.name);
        QAbstractButton* b = button(entry.name);
        EXPECT_EQ(b->toolTip(), QLatin1String(entry.toolTip));
        // The point-light button stands in the column through its container.
        QWidget* inColumn = index == 2 ? b->parentWidget() : b;
        EXPECT_EQ(m_bar->widgets()[index], inColumn);
        // Both kinds of column entry are measured by what stands in the column, so the container
        // has to be as large as a plain button.
        EXPECT_EQ(inColumn->geometry(), QRect(20, entry.top, 40, 40));
    }
    EXPECT_EQ(button("spotLightModeButton")->parentWidget()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(NavigationBarTest, ClicksSetTheViewersModes)
{
    // Camera comes last, when the point light is the target, so its click has to bring about a
    // real change.
    const std::pair<const char*, TargetModeType> targets[] = {
        { "objectModeButton", TargetModeType::Object },
        { "spotLightModeButton", TargetModeType::PointLight },
        { "cameraModeButton", TargetModeType::Camera },
    };
    for (const auto& [name, mode] : targets) {
        // Cleared for each click so that the comparison proves exactly one call. A bar that set
        // the mode again in answer to the viewer's own change signal would leave two entries.
        m_viewer.targets.clear();
        button(name)->click();
        EXPECT_EQ(m_viewer.targets, std::vector<TargetModeType> { mode }) << name;
        EXPECT_EQ(m_viewer.targetMode(), mode) << name;
    }
    const std::pair<const char*, NavigationModeType> navigations[] = {
        { "rollButton", NavigationModeType::Roll },
        { "turnButton", NavigationModeType::Turn },
        { "moveButton", NavigationModeType::Move },
        { "selectButton", NavigationModeType::Select },
        { "zoomButton", NavigationModeType::Zoom },
    };
    for (const auto& [name, mode] : navigations) {
        m_viewer.navigations.clear();
        button(name)->click();
        EXPECT_EQ(m_viewer.navigations, std::vector<NavigationModeType> { mode }) << name;
    }
    button("homeButton")->click();
    EXPECT_EQ(m_viewer.restores, 1);

    // Hidden buttons set nothing.
    m_viewer.targets.clear();
    m_viewer.navigations.clear();
    // QAbstractButton::click() ignores disabled buttons but not hidden ones, so the bar itself has
    // to drop these clicks. The viewer is never shown, so no button is visible on screen and only
    // the explicit hide() sets these two apart from the ones clicked above.
    button("spotLightModeButton")->hide();
    button("spotLightModeButton")->click();
    button("selectButton")->hide();
    button("selectButton")->click();
    EXPECT_TRUE(m_viewer.targets.empty());
    EXPECT_TRUE(m_viewer.navigations.empty());
}

TEST_F(NavigationBarTest, ViewerModeChangesCheckTheButtonsButSetCenterAndNoneDoNot)
{
    m_viewer.setTargetMode(TargetModeType::PointLight);
    EXPECT_TRUE(button("spotLightModeButton")->isChecked());
    // Emitted by hand, so the viewer's own mode stays as it is and only the bar's answer to the
    // signal is tested.
    Q_EMIT m_viewer.targetModeChanged(TargetModeType::None);
    EXPECT_TRUE(button("spotLightModeButton")->isChecked());

    m_viewer.setNavigationMode(NavigationModeType::Turn);
    EXPECT_TRUE(button("turnButton")->isChecked());
    // Neither mode has a button in the column, so the last checked one has to stay checked.
    for (NavigationModeType mode : { NavigationModeType::SetCenter, NavigationModeType::None }) {
        Q_EMIT m_viewer.navigationModeChanged(mode);
        EXPECT_TRUE(button("turnButton")->isChecked());
    }
    // Shows that the bar still follows the viewer after the two modes it passed over.
    m_viewer.setNavigationMode(NavigationModeType::Select);
    EXPECT_TRUE(button("selectButton")->isChecked());
}

TEST_F(NavigationBarTest, DisablingThePointLightHandsACheckedTargetToTheCamera)
{
    // With the object as target, switching the point light off must neither call the viewer nor
    // move the check mark.
    button("objectModeButton")->click();
    m_viewer.targets.clear();
    m_bar->setPointLightModeEnabled(false);
    EXPECT_TRUE(m_viewer.targets.empty()) << "the point light was not the target";
    EXPECT_TRUE(button("objectModeButton")->isChecked());

    // The button has to be enabled again first, because click() does nothing on a disabled one.
    m_bar->setPointLightModeEnabled(true);
    button("spotLightModeButton")->click();
    m_viewer.targets.clear();
    m_bar->setPointLightModeEnabled(false);
    EXPECT_FALSE(button("spotLightModeButton")->isEnabled());
    EXPECT_TRUE(button("cameraModeButton")->isChecked());
    // One entry means the bar handed the target over with a single setTargetMode call, not just by
    // checking the camera button.
    EXPECT_EQ(m_viewer.targets, std::vector<TargetModeType> { TargetModeType::Camera });
    EXPECT_EQ(m_viewer.targetMode(), TargetModeType::Camera);
}

TEST(NavigationBarEscape, EscapeLeavesFullScreenModeAndDoesNothingOutsideIt)
{
    // The buttons on a plain shown window, so that no GL context is made;
    // the viewer stays hidden.
    RecordingViewer viewer;
    QWidget host;
    host.resize(200, 600);
    // The first argument is the widget that carries the buttons, the second the viewer they
    // control. The fixture passes one object for both.
    NavigationBar bar(&host, &viewer);
    QSignalSpy spy(&bar, &NavigationBar::fullScreenModeChanged);
    host.show();
    // Qt matches shortcuts against the active window, so without this the Escape presses below
    // might never reach the bar's shortcut.
    QApplication::setActiveWindow(&host);

    EXPECT_FALSE(bar.escapeShortcut()->isEnabled());
    QTest::keyClick(&host, Qt::Key_Escape);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(bar.fullScreenButton()->isChecked());

    bar.fullScreenButton()->click();
    ASSERT_EQ(spy.count(), 1);
    // takeFirst() also empties the spy while it reads the signal's argument.
    EXPECT_TRUE(spy.takeFirst().at(0).toBool());
    EXPECT_EQ(bar.fullScreenButton()->toolTip(), QStringLiteral("Normal Mode (ESC)"));
    EXPECT_TRUE(bar.escapeShortcut()->isEnabled());
    // A second click leaves the mode on: only Escape leaves it.
    bar.fullScreenButton()->click();
    EXPECT_TRUE(bar.fullScreenButton()->isChecked());
    // Drops whatever the second click may have sent, so the count below belongs to Escape alone.
    spy.clear();

    QTest::keyClick(&host, Qt::Key_Escape);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.takeFirst().at(0).toBool());
    EXPECT_FALSE(bar.fullScreenButton()->isChecked());
    EXPECT_EQ(bar.fullScreenButton()->toolTip(), QStringLiteral("Full Screen Mode"));
    // Leaving the mode switches the shortcut off again, which brings the bar back to the state
    // checked at the start.
    EXPECT_FALSE(bar.escapeShortcut()->isEnabled());
}

} // namespace
