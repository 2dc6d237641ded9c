/*
 * Drives the list toolbars as shown widgets in real time and checks what a user would see. The
 * object toolbar serves for the behaviour both share: progress display that starts only after a
 * delay, and a thumbnail size kept between 100 and 256. The last test uses the material toolbar
 * for its menu and up buttons. Child widgets are looked up by type and style, and signals are
 * counted with spies.
 */
#include "SideBarTestTools.h"

#include <Libraries/View/Widgets/ElideLabel.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/IntegerSlider.h>
#include <Libraries/View/Widgets/ProgressIndicator.h>
#include <Viewer/View/Materials/MaterialsListToolBar.h>
#include <Viewer/View/Objects/ObjectsListToolBar.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using Libraries::View::Widgets::ElideLabel;
using Libraries::View::Widgets::IncompressiblePushButton;
using Libraries::View::Widgets::IntegerSlider;
using Libraries::View::Widgets::ProgressIndicator;
using Vistrel::Viewer::View::Lists::ListToolBar;
using Vistrel::Viewer::View::Materials::MaterialsListToolBar;
using Vistrel::Viewer::View::Objects::ObjectsListToolBar;

/// The toolbar's parts, found as a user sees them.
struct ToolBarParts {
    // Searching for QLabel and casting finds the elide labels; the one with a bold style sheet is
    // the counter, the other the progress text. The pointers belong to the toolbar's widget tree,
    // so they must not be used after it is gone.
    explicit ToolBarParts(ListToolBar& toolBar)
    {
        // The elide label has no meta-object of its own.
        for (auto* label : toolBar.findChildren<QLabel*>())
            if (auto* elideLabel = dynamic_cast<ElideLabel*>(label))
                (label->styleSheet().contains("bold") ? info : progress) = elideLabel;
        indicator = toolBar.findChild<ProgressIndicator*>();
        slider = toolBar.findChild<IntegerSlider*>();
    }
    // isHidden() reports whether the label itself was hidden, whatever the state of its parent
    // window.
    bool showsCounter() const { return !info->isHidden() && !indicator->isAnimated(); }

    ElideLabel* info = nullptr;
    ElideLabel* progress = nullptr;
    ProgressIndicator* indicator = nullptr;
    IntegerSlider* slider = nullptr;
};

using SideBarTest::runFor;

class ListToolBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_toolBar.resize(400, 40);
        m_toolBar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_toolBar));
    }

    // Must stay declared before m_parts, whose initializer searches this toolbar for its children.
    ObjectsListToolBar m_toolBar;
    ToolBarParts m_parts { m_toolBar };
};

TEST_F(ListToolBarTest, AShortLoadNeverHidesTheCounter)
{
    m_toolBar.setInfoText("3 objects");
    m_toolBar.startProgress(1000);
    m_toolBar.setProgressText("Loading...");
    bool counterAlwaysShown = true;
    // One bad sample makes the flag false for good. The 700 ms stay below the 1000 ms delay.
    runFor(700, [&] { counterAlwaysShown = counterAlwaysShown && m_parts.showsCounter(); });
    m_toolBar.stopProgress();
    // Together 1300 ms have now passed since the start, so a delay that survived stopProgress()
    // would show itself here.
    runFor(600, [&] { counterAlwaysShown = counterAlwaysShown && m_parts.showsCounter(); });
    EXPECT_TRUE(counterAlwaysShown);
    EXPECT_EQ(m_parts.info->text(), "3 objects");
}

TEST_F(ListToolBarTest, ALongLoadShowsTheNewestTextAfterTheDelayThenRefreshesIt)
{
    m_toolBar.startProgress(1000);
    m_toolBar.setProgressText("first");
    m_toolBar.setProgressText("second");
    // Still 250 ms before the delay ends: the counter stays and neither text has reached the
    // label.
    runFor(750);
    EXPECT_TRUE(m_parts.showsCounter());
    EXPECT_TRUE(m_parts.progress->text().isEmpty());

    // At 1300 ms in total the progress has replaced the counter, showing only the latest of the
    // two texts.
    runFor(550);
    EXPECT_TRUE(m_parts.info->isHidden());
    EXPECT_TRUE(m_parts.indicator->isAnimated());
    EXPECT_FALSE(m_parts.progress->isHidden());
    EXPECT_EQ(m_parts.progress->text(), "second");

    m_toolBar.setProgressText("third");
    // Later texts need no new 1000 ms delay, but the test allows them a short time to appear.
    runFor(350);
    EXPECT_EQ(m_parts.progress->text(), "third");

    m_toolBar.stopProgress();
    EXPECT_TRUE(m_parts.showsCounter());
    EXPECT_TRUE(m_parts.progress->isHidden());
    // A text that arrives after the stop must neither reach the label nor bring the progress back.
    m_toolBar.setProgressText("late");
    runFor(300);
    EXPECT_TRUE(m_parts.progress->text().isEmpty());
    EXPECT_TRUE(m_parts.showsCounter());
}

TEST_F(ListToolBarTest, NoDelayShowsTheProgressAtOnceAndARestartWaitsAgain)
{
    // With a delay of zero the checks follow directly, without running the event loop in between.
    m_toolBar.startProgress(0);
    m_toolBar.setProgressText("now");
    EXPECT_TRUE(m_parts.indicator->isAnimated());
    EXPECT_EQ(m_parts.progress->text(), "now");
    m_toolBar.stopProgress();

    // The earlier immediate start must not carry over: halfway through the new delay the counter
    // is still there.
    m_toolBar.startProgress(1000);
    runFor(500);
    EXPECT_TRUE(m_parts.showsCounter());
    m_toolBar.stopProgress();
}

TEST_F(ListToolBarTest, StoredSizesOutsideTheRangeBecomeTheSmallestAndAreReportedFinal)
{
    // A size above the range falls to 100 rather than to the nearest limit: 300 gives 100, while
    // 256 is still accepted.
    const struct {
        int stored;
        int shown;
    } cases[] = { { 0, 100 }, { 90, 100 }, { 300, 100 }, { 120, 120 }, { 256, 256 } };
    for (const auto& c : cases) {
        QSignalSpy spy(&m_toolBar, &ListToolBar::thumbnailSizeChanged);
        m_toolBar.setThumbnailSize(c.stored);
        EXPECT_EQ(m_toolBar.thumbnailSize(), c.shown) << c.stored;
        // The second and third cases leave the size at 100, yet each call must still report once.
        ASSERT_EQ(spy.count(), 1) << c.stored;
        EXPECT_EQ(spy.at(0).at(0).toInt(), c.shown);
        EXPECT_TRUE(spy.at(0).at(1).toBool());
    }
}

TEST_F(ListToolBarTest, DraggingReportsPassingSizesAndTheReleaseTheFinalOne)
{
    m_toolBar.setThumbnailSize(150);
    QSignalSpy spy(&m_toolBar, &ListToolBar::thumbnailSizeChanged);
    const QRect groove = m_parts.slider->rect();
    // The range 100 to 256 spans 156 steps, so size 150 lies 50/156 along the groove; a width of
    // 312 would put it 100 pixels from the left.
    const QPoint handle(groove.left() + (150 - 100) * groove.width() / 156, groove.center().y());
    QTest::mousePress(m_parts.slider, Qt::LeftButton, {}, handle);
    // Built by hand so that the move carries the pressed left button and counts as a drag.
    QMouseEvent move(QEvent::MouseMove, handle + QPoint(20, 0), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(m_parts.slider, &move);
    QTest::mouseRelease(m_parts.slider, Qt::LeftButton, {}, handle + QPoint(20, 0));
    // At least one passing size and the final one; the exact number of moves reported is left
    // open.
    ASSERT_GE(spy.count(), 2);
    EXPECT_FALSE(spy.first().at(1).toBool());
    EXPECT_TRUE(spy.last().at(1).toBool());
    EXPECT_EQ(spy.last().at(0).toInt(), m_toolBar.thumbnailSize());
    EXPECT_GT(m_toolBar.thumbnailSize(), 150);

    spy.clear();
    // A key press has no release to wait for, so its single report is already final.
    QTest::keyClick(m_parts.slider, Qt::Key_PageUp);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.first().at(1).toBool());
}

TEST(MaterialsListToolBarTest, TheMenuButtonReportsItsPlaceAndUpNavigationStartsDisabled)
{
    MaterialsListToolBar toolBar;
    toolBar.resize(400, 40);
    toolBar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolBar));
    IncompressiblePushButton* menuButton = nullptr;
    IncompressiblePushButton* upButton = nullptr;
    // Whatever is not the menu button lands in upButton, hence the style check further down.
    for (auto* button : toolBar.findChildren<IncompressiblePushButton*>())
        (button->property("style") == "menuButton" ? menuButton : upButton) = button;
    ASSERT_TRUE(menuButton && upButton);
    EXPECT_EQ(upButton->property("style").toString(), "upNavigationButton");
    EXPECT_FALSE(upButton->isEnabled());
    // The up button sits between the menu button and the counter.
    EXPECT_LT(menuButton->geometry().right(), upButton->geometry().left());
    EXPECT_LT(upButton->geometry().right(), ToolBarParts(toolBar).indicator->geometry().left());

    QSignalSpy menuSpy(&toolBar, &ListToolBar::menuButtonClicked);
    QSignalSpy upSpy(&toolBar, &MaterialsListToolBar::navigationButtonClicked);
    QTest::mouseClick(menuButton, Qt::LeftButton);
    // The button is still disabled, so this click is swallowed; only the one after enabling is
    // counted.
    QTest::mouseClick(upButton, Qt::LeftButton);
    toolBar.setNavigationUpEnabled(true);
    QTest::mouseClick(upButton, Qt::LeftButton);
    ASSERT_EQ(menuSpy.count(), 1);
    EXPECT_EQ(menuSpy.first().at(0).toRect(), menuButton->geometry());
    ASSERT_EQ(upSpy.count(), 1);
    EXPECT_EQ(upSpy.first().at(0).toInt(), 2);
}

} // namespace
