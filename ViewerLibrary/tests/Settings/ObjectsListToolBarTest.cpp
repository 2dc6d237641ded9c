// The objects list's toolbar: its delayed progress display, fed directly
// or through its status dispatcher, and what its menu button and
// thumbnail slider report.
#include <ViewerLibrary/View/Settings/ObjectsListToolBar.h>

#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/IntegerSlider.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using Libraries::ViewerLibrary::View::Settings::ObjectsListToolBar;

namespace {

// The started delay of 60000 is too long to run out during the test, so the first timeout happens
// only where onDelayTimerTimeout is called by hand. That makes the held-back state and the shown
// state both checkable without waiting.
TEST(ObjectsListToolBarTest, ProgressTextWaitsForTheDelayThenRefreshesFromThePendingText)
{
    ObjectsListToolBar toolBar;
    toolBar.setObjectCountText(QStringLiteral("2 objects"));
    toolBar.onProgressTextChanged(QStringLiteral("ignored"));
    EXPECT_TRUE(toolBar.progressText().isEmpty()) << "no progress runs yet";

    toolBar.onProgressStarted(60000);
    toolBar.onProgressTextChanged(QStringLiteral("Loading (1 of 3)"));
    EXPECT_TRUE(toolBar.progressText().isEmpty()) << "held back during the delay";
    EXPECT_FALSE(toolBar.isProgressShown());

    toolBar.onDelayTimerTimeout();
    EXPECT_EQ(toolBar.progressText(), QStringLiteral("Loading (1 of 3)"));
    EXPECT_TRUE(toolBar.isProgressShown());
    // The timer keeps running as the refresh: later texts wait for it.
    toolBar.onProgressTextChanged(QStringLiteral("Loading (2 of 3)"));
    EXPECT_EQ(toolBar.progressText(), QStringLiteral("Loading (1 of 3)"));
    // Waiting here runs the event loop, so the toolbar's own timer delivers the second text. It
    // must have switched from the 60000 delay to a refresh interval well under the 5000 ms limit,
    // or this times out.
    QTRY_COMPARE_WITH_TIMEOUT(toolBar.progressText(), QStringLiteral("Loading (2 of 3)"), 5000);

    toolBar.onProgressStopped();
    EXPECT_TRUE(toolBar.progressText().isEmpty());
    EXPECT_FALSE(toolBar.isProgressShown());
    EXPECT_EQ(toolBar.objectCountText(), QStringLiteral("2 objects"));
    // Both inputs are tried after the stop: a text that arrives late, and a timeout that would
    // otherwise display it.
    toolBar.onProgressTextChanged(QStringLiteral("late"));
    toolBar.onDelayTimerTimeout();
    EXPECT_TRUE(toolBar.progressText().isEmpty()) << "neither text nor timer outlive the stop";

    // The second start comes without a stop in between, while "stale" is still pending. The
    // timeout then finds no text to show.
    toolBar.onProgressStarted(60000);
    toolBar.onProgressTextChanged(QStringLiteral("stale"));
    toolBar.onProgressStarted(60000);
    toolBar.onDelayTimerTimeout();
    EXPECT_TRUE(toolBar.progressText().isEmpty()) << "a new start drops the pending text";
}

TEST(ObjectsListToolBarTest, ADelayUnderOneShowsAtOnceThroughTheDispatcher)
{
    ObjectsListToolBar toolBar;
    // With a delay of 0 neither a timeout call nor an event loop is needed: the progress and its
    // text are visible as soon as each dispatcher call returns.
    toolBar.statusDispatcher().startProgress(1, 0);
    EXPECT_TRUE(toolBar.isProgressShown());
    toolBar.statusDispatcher().setProgressText(1, QStringLiteral("Loading (1 of 1)"));
    EXPECT_EQ(toolBar.progressText(), QStringLiteral("Loading (1 of 1)"));
    toolBar.statusDispatcher().stopProgress(1);
    EXPECT_FALSE(toolBar.isProgressShown());
    EXPECT_TRUE(toolBar.progressText().isEmpty());
}

TEST(ObjectsListToolBarTest, MenuButtonAndSliderReportTheirGeometryAndSizes)
{
    ObjectsListToolBar toolBar;
    toolBar.resize(400, 40);
    // Showing the toolbar lays it out, which gives the button the non-empty rectangle checked
    // below.
    toolBar.show();
    QSignalSpy menu(&toolBar, &ObjectsListToolBar::menuButtonClicked);
    QSignalSpy sizes(&toolBar, &ObjectsListToolBar::thumbnailSizeChanged);

    toolBar.menuButton()->click();
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].toRect(), toolBar.menuButton()->geometry());
    EXPECT_FALSE(menu[0][0].toRect().isEmpty());

    // Dragging passes sizes on as not final; the released value is final.
    emit toolBar.thumbnailSlider()->sliderMoved(150);
    toolBar.thumbnailSlider()->setValue(160);
    ASSERT_EQ(sizes.count(), 2);
    EXPECT_EQ(sizes[0], (QList<QVariant> { 150, false }));
    EXPECT_EQ(sizes[1], (QList<QVariant> { 160, true }));
    EXPECT_EQ(toolBar.thumbnailSize(), 160);

    // 5000 is cut to the maximum, and the unchanged signal count proves the silent setter reports
    // nothing.
    toolBar.setThumbnailSizeSilently(5000);
    EXPECT_EQ(toolBar.thumbnailSize(), ObjectsListToolBar::maximumThumbnailSize);
    EXPECT_EQ(sizes.count(), 2);
}

} // namespace
