// The toolbar above a thumbnail list: where its parts sit for each concrete
// layout, its delayed progress display and what its size slider and menu
// button report.
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/IntegerSlider.h>
#include <Libraries/View/Widgets/ProgressIndicator.h>
#include <Libraries/View/Widgets/ThumbnailListToolBar.h>

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using Libraries::View::Widgets::IncompressiblePushButton;
using Libraries::View::Widgets::IntegerSlider;
using Libraries::View::Widgets::ProgressIndicator;
using Libraries::View::Widgets::ThumbnailListToolBar;
using Libraries::View::Widgets::ThumbnailRange;
using Libraries::View::Widgets::ThumbnailSizeLabels;

namespace {

// The using declarations make two inherited members public: tests read positions straight from
// m_gridLayout and call onDelayTimerTimeout by hand, so a delay of a minute needs no waiting.
class ToolBar : public ThumbnailListToolBar {
public:
    explicit ToolBar(int firstSharedColumn = 2, ThumbnailRange range = {},
        ThumbnailSizeLabels labels = ThumbnailSizeLabels::Shown)
        : ThumbnailListToolBar(firstSharedColumn, range, labels)
    {
    }

    using ThumbnailListToolBar::m_gridLayout;
    using ThumbnailListToolBar::onDelayTimerTimeout;

    /// The grid column of the widget, -1 when it is not in the grid.
    int columnOf(QWidget* widget) const
    {
        const int index = m_gridLayout->indexOf(widget);
        // Without this return a widget outside the grid would come back as column 0, the menu
        // button's, because the position call leaves its outputs alone for a bad index.
        if (index < 0)
            return -1;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_gridLayout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return column;
    }

    // Matches on the dynamic style property and gives the first hit among the descendants, or null
    // when no label carries the style, so callers check the result before using it.
    QLabel* labelOfStyle(const char* style) const
    {
        for (auto* label : findChildren<QLabel*>())
            if (label->property("style").toString() == QLatin1String(style))
                return label;
        return nullptr;
    }

    ProgressIndicator* indicator() const { return findChild<ProgressIndicator*>(); }
};

TEST(ThumbnailListToolBarTest, PartsSitInTheColumnsOfTheirLayout)
{
    // Columns follow from firstSharedColumn, here f. With labels the small one sits at f + 3, the
    // slider at f + 5 and the large one at f + 7: for f = 4 that is 7, 9 and 11. Without labels
    // the slider is at f + 4, so 6 for f = 2, and -1 stands for a label that must be absent. Each
    // pair in minimumWidths is a column and its width in pixels.
    const struct {
        const char* name;
        int firstSharedColumn;
        ThumbnailSizeLabels labels;
        int sliderColumn;
        int smallLabelColumn;
        int largeLabelColumn;
        std::vector<std::pair<int, int>> minimumWidths;
    } cases[] = {
        { "pictures", 2, ThumbnailSizeLabels::Shown, 7, 5, 9,
            { { 1, 9 }, { 3, 2 }, { 6, 2 }, { 7, 25 }, { 8, 4 } } },
        { "own columns before", 4, ThumbnailSizeLabels::Shown, 9, 7, 11,
            { { 3, 9 }, { 5, 2 }, { 8, 2 }, { 9, 25 }, { 10, 4 } } },
        { "no pictures", 2, ThumbnailSizeLabels::None, 6, -1, -1,
            { { 1, 9 }, { 3, 2 }, { 5, 4 }, { 6, 25 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolBar toolBar(c.firstSharedColumn, {}, c.labels);
        EXPECT_EQ(toolBar.columnOf(toolBar.menuButton()), 0);
        EXPECT_EQ(toolBar.menuButton()->property("style").toString(), "menuButton");
        EXPECT_EQ(toolBar.columnOf(toolBar.indicator()), c.firstSharedColumn);
        EXPECT_EQ(toolBar.columnOf(toolBar.thumbnailSlider()), c.sliderColumn);
        EXPECT_EQ(toolBar.m_gridLayout->columnStretch(c.firstSharedColumn + 2), 1)
            << "the progress text takes the spare width";
        EXPECT_EQ(toolBar.m_gridLayout->columnStretch(c.sliderColumn), 1);
        for (const auto& [column, width] : c.minimumWidths)
            EXPECT_EQ(toolBar.m_gridLayout->columnMinimumWidth(column), width) << column;

        QLabel* small = toolBar.labelOfStyle("smallThumbnailsLabel");
        QLabel* large = toolBar.labelOfStyle("largeThumbnailsLabel");
        EXPECT_EQ(small ? toolBar.columnOf(small) : -1, c.smallLabelColumn);
        EXPECT_EQ(large ? toolBar.columnOf(large) : -1, c.largeLabelColumn);
        const QMargins margins = toolBar.m_gridLayout->contentsMargins();
        EXPECT_EQ(margins, QMargins(12, 12, 13, 0));
    }
}

TEST(ThumbnailListToolBarTest, ProgressTextWaitsForTheDelayThenForEachRefresh)
{
    ToolBar toolBar;
    toolBar.setInfoText(QStringLiteral("2 entries"));
    toolBar.setProgressText(QStringLiteral("ignored"));
    EXPECT_TRUE(toolBar.progressText().isEmpty()) << "no progress runs yet";

    // A minute is far longer than the test runs, so the timer does not fire by itself and the
    // direct call of its slot decides when the delay ends.
    toolBar.startProgress(60000);
    toolBar.setProgressText(QStringLiteral("first"));
    toolBar.setProgressText(QStringLiteral("second"));
    EXPECT_TRUE(toolBar.progressText().isEmpty()) << "held back during the delay";
    EXPECT_FALSE(toolBar.isProgressShown());

    toolBar.onDelayTimerTimeout();
    EXPECT_EQ(toolBar.progressText(), QStringLiteral("second")) << "the newest text";
    EXPECT_TRUE(toolBar.isProgressShown());
    // The same timer now refreshes every 100 ms instead of once a minute.
    toolBar.setProgressText(QStringLiteral("third"));
    // Once progress is shown a new text waits for the next tick. No events have run since it was
    // set, so the old one still stands.
    EXPECT_EQ(toolBar.progressText(), QStringLiteral("second"));
    QTRY_COMPARE_WITH_TIMEOUT(toolBar.progressText(), QStringLiteral("third"), 5000);

    toolBar.stopProgress();
    EXPECT_TRUE(toolBar.progressText().isEmpty());
    EXPECT_FALSE(toolBar.isProgressShown());
    EXPECT_EQ(toolBar.infoText(), QStringLiteral("2 entries"));
    // Tries both ways a text could come back after the stop: a late caller and a late timeout.
    toolBar.setProgressText(QStringLiteral("late"));
    toolBar.onDelayTimerTimeout();
    EXPECT_TRUE(toolBar.progressText().isEmpty()) << "no text outlives the stop";

    toolBar.startProgress(60000);
    toolBar.setProgressText(QStringLiteral("stale"));
    // Started again with no stop in between, so the second start itself has to clear the waiting
    // text before the timeout shows the progress.
    toolBar.startProgress(60000);
    toolBar.onDelayTimerTimeout();
    EXPECT_TRUE(toolBar.progressText().isEmpty()) << "a new start drops the pending text";
    toolBar.stopProgress();
}

TEST(ThumbnailListToolBarTest, ADelayOfZeroOrLessShowsTheProgressAtOnce)
{
    for (const int delay : { 0, -5 }) {
        SCOPED_TRACE(delay);
        ToolBar toolBar;
        toolBar.show();
        toolBar.setInfoText(QStringLiteral("3 entries"));
        // No event loop runs between these calls, so the progress has to be shown within
        // startProgress, and the first text after it has to appear without a refresh tick.
        toolBar.startProgress(delay);
        EXPECT_TRUE(toolBar.isProgressShown());
        toolBar.setProgressText(QStringLiteral("now"));
        EXPECT_EQ(toolBar.progressText(), QStringLiteral("now"));
        toolBar.stopProgress();
        EXPECT_FALSE(toolBar.isProgressShown());
        EXPECT_TRUE(toolBar.progressText().isEmpty());
    }
}

TEST(ThumbnailListToolBarTest, StoredSizesBecomeTheMinimumWhileSilentSizesAreClamped)
{
    const ThumbnailRange range { 160, 400, 280 };
    // Only sizes above the maximum tell the two setters apart: 401 falls back to the minimum of
    // 160 through setThumbnailSize but is clamped to 400 by the silent one. Below the minimum both
    // give 160.
    const struct {
        int size;
        int stored;
        int silent;
    } cases[] = { { 0, 160, 160 }, { 159, 160, 160 }, { 160, 160, 160 }, { 250, 250, 250 },
        { 400, 400, 400 }, { 401, 160, 400 }, { 5000, 160, 400 } };
    ToolBar toolBar(2, range);
    EXPECT_EQ(toolBar.thumbnailSize(), 280);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        QSignalSpy spy(&toolBar, &ThumbnailListToolBar::thumbnailSizeChanged);
        toolBar.setThumbnailSize(c.size);
        EXPECT_EQ(toolBar.thumbnailSize(), c.stored);
        // One signal is expected even when the size stays the same: the silent 159 leaves the bar
        // at 160, and the next case stores 160 again. It is an ASSERT because spy[0] needs an
        // entry.
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy[0], (QList<QVariant> { c.stored, true }));

        // Back to 280, which no case uses, so that the silent call has something to change.
        // Clearing the spy then drops the signal this reset sends.
        toolBar.setThumbnailSize(range.initial);
        spy.clear();
        toolBar.setThumbnailSizeSilently(c.size);
        EXPECT_EQ(toolBar.thumbnailSize(), c.silent);
        EXPECT_EQ(spy.count(), 0);
    }
}

TEST(ThumbnailListToolBarTest, MenuButtonAndSliderReportTheirGeometryAndSizes)
{
    ToolBar toolBar;
    toolBar.resize(400, 40);
    toolBar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolBar));
    QSignalSpy menu(&toolBar, &ThumbnailListToolBar::menuButtonClicked);
    QSignalSpy sizes(&toolBar, &ThumbnailListToolBar::thumbnailSizeChanged);

    QTest::mouseClick(toolBar.menuButton(), Qt::LeftButton);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].toRect(), toolBar.menuButton()->geometry());
    EXPECT_FALSE(menu[0][0].toRect().isEmpty());

    // Tracking is off: a drag passes sizes on as not final, the release
    // gives the final one, and so does a key step.
    IntegerSlider* slider = toolBar.thumbnailSlider();
    // Marks the handle as held, as a mouse press would. Moving it now changes the slider's
    // position but not its value, which stays at the initial 178 until the release.
    slider->setSliderDown(true);
    slider->setSliderPosition(150);
    EXPECT_EQ(toolBar.thumbnailSize(), 178) << "no value while dragging";
    slider->setSliderDown(false);
    // One page step takes 150 to 160, reported as final at once because the handle is no longer
    // held.
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_EQ(sizes.size(), 3);
    // value() gives an empty list for a missing entry, so too few signals fail the comparison
    // instead of reading past the end.
    EXPECT_EQ(sizes.value(0), (QList<QVariant> { 150, false }));
    EXPECT_EQ(sizes.value(1), (QList<QVariant> { 150, true }));
    EXPECT_EQ(sizes.value(2), (QList<QVariant> { 160, true }));
    EXPECT_EQ(toolBar.thumbnailSize(), 160);
}

} // namespace
