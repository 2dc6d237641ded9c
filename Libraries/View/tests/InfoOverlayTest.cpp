/*
 * Checks the message overlay that lies over another widget in the same grid cell: when its frame
 * shows, where it sits, how it is styled, and that clicks pass through it. The fixture builds a
 * window with a button below and the overlay above, and finds the overlay's frame and label by
 * their object names. The overlay itself stays visible throughout, and show(), hide() and
 * showDelayed() are judged by the visibility of the frame inside it.
 */
#include "ViewTestTools.h"

#include <Libraries/View/Helpers/StyleSheets.h>
#include <Libraries/View/Widgets/InfoOverlay.h>

#include <gtest/gtest.h>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using Libraries::View::Widgets::InfoOverlay;
using namespace std::chrono_literals;

namespace {

/// Counts the show events of a widget: a frame shown and hidden again
/// between two looks still counts.
class ShowCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // The event goes on to the widget, so counting does not change its behaviour.
        return false;
    }
    int shows = 0;
};

/// A window whose grid cell holds a button and, over it, the overlay, as
/// the viewer lays it over its rendering view.
class InfoOverlayTest : public testing::Test {
protected:
    // A failed ASSERT in here keeps the test body from running, so the tests can use the frame and
    // the label without checking them again.
    void SetUp() override
    {
        auto* layout = new QGridLayout(&m_window);
        m_below = new QPushButton(QStringLiteral("view"));
        m_below->setMinimumSize(300, 200);
        layout->addWidget(m_below, 0, 0);
        // Created without a parent: adding it to the layout hands it to the window.
        m_overlay = new InfoOverlay(nullptr);
        // Added after the button to the same cell, so it is stacked above it.
        layout->addWidget(m_overlay, 0, 0);
        m_frame = m_overlay->findChild<QFrame*>(QStringLiteral("infoOverlay"));
        m_label = m_overlay->findChild<QLabel*>(QStringLiteral("messageLabel"));
        ASSERT_TRUE(m_frame);
        ASSERT_TRUE(m_label);
        // Installed before the window is shown, so that a frame showing up together with the
        // window would be counted too.
        m_frame->installEventFilter(&m_frameShows);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    QWidget m_window;
    QPushButton* m_below = nullptr;
    InfoOverlay* m_overlay = nullptr;
    QFrame* m_frame = nullptr;
    QLabel* m_label = nullptr;
    ShowCounter m_frameShows;
};

} // namespace

TEST_F(InfoOverlayTest, OnlyTheFrameInTheBottomRightCornerShowsAndOnlyWhenAsked)
{
    EXPECT_TRUE(m_overlay->isVisible());
    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_TRUE(m_overlay->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(m_label->property("style").toString(), QStringLiteral("textLabel"));

    m_overlay->setText(QStringLiteral("Loading"));
    EXPECT_FALSE(m_frame->isVisible()) << "setting a text shows nothing";
    m_overlay->show();
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_label->text(), QStringLiteral("Loading"));
    // The layout places the frame only when its pending events are handled.
    QApplication::processEvents();
    const QRect frame = m_frame->geometry();
    // QRect::right() is the last pixel inside, hence the 1, and 8 is the margin. In an overlay 300
    // pixels wide the frame ends at 291.
    EXPECT_EQ(frame.right(), m_overlay->width() - 1 - 8);
    EXPECT_EQ(frame.bottom(), m_overlay->height() - 1 - 8);

    m_overlay->hide();
    EXPECT_FALSE(m_frame->isVisible());
    // Hiding takes away only the frame. The overlay remains in place for the next message.
    EXPECT_TRUE(m_overlay->isVisible());
}

TEST_F(InfoOverlayTest, MessageTypesSelectTheLabelsStyle)
{
    // The order matters: type 3 comes right after type 1 to show that an unknown type keeps
    // "warning". Moved behind another type, it would need another expected style.
    const struct {
        int type;
        const char* style;
    } cases[] = {
        { 1, "warning" },
        { 3, "warning" }, // unknown: unchanged
        { 0, "info" },
        { -1, "info" },
        { 2, "error" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.type);
        m_overlay->setMessageType(testCase.type);
        EXPECT_EQ(m_label->property("style").toString(), QString::fromLatin1(testCase.style));
    }
}

TEST_F(InfoOverlayTest, AHideBeforeTheDelayEndsNeverShowsTheFrame)
{
    m_overlay->showDelayed();
    m_overlay->hide();
    // Leaves time for a timer that hide() failed to stop.
    QTest::qWait(300);
    EXPECT_EQ(m_frameShows.shows, 0);

    // A second delay replaces the first one.
    m_overlay->showDelayed(1ms);
    m_overlay->showDelayed(1h);
    QTest::qWait(300);
    EXPECT_EQ(m_frameShows.shows, 0);
    m_overlay->show();
    EXPECT_TRUE(m_frame->isVisible()) << "show() does not wait for a pending delay";
}

TEST_F(InfoOverlayTest, DelayedShowsArriveAlsoWhenInvokedByName)
{
    // Without an argument the overlay's own delay applies. The wait below ends as soon as the
    // frame shows, and 5000 ms is only its limit.
    m_overlay->showDelayed();
    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_frame->isVisible(); }, 5000));
    m_overlay->hide();

    // Queued calls copy the argument through the meta-type system.
    ASSERT_TRUE(QMetaObject::invokeMethod(
        m_overlay, "showDelayed", Qt::QueuedConnection, Q_ARG(std::chrono::milliseconds, 5ms)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_frame->isVisible(); }, 5000));
    m_overlay->hide();
    // The call by name has to work without the argument as well.
    ASSERT_TRUE(QMetaObject::invokeMethod(m_overlay, "showDelayed", Qt::QueuedConnection));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_frame->isVisible(); }, 5000));
}

TEST_F(InfoOverlayTest, ClicksReachTheViewBelowAlsoOverTheMessage)
{
    m_overlay->setText(QStringLiteral("Rendering"));
    m_overlay->show();
    QApplication::processEvents();
    QSignalSpy clicks(m_below, &QPushButton::clicked);
    const QPoint overFrame = m_frame->mapTo(&m_window, m_frame->rect().center());
    // A point near the top left corner, where the overlay has no frame, as that sits at the bottom
    // right.
    const QPoint overEmptyPart = m_overlay->mapTo(&m_window, QPoint(20, 20));
    for (const QPoint& point : { overFrame, overEmptyPart }) {
        // The click goes to the window and not to the button, so that Qt itself looks for the
        // widget under the point. Sent to the button directly, it would arrive whatever lies
        // above.
        QTest::mouseClick(m_window.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
        QApplication::processEvents();
    }
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(InfoOverlayTest, ALongTextIsElidedInsideTheOverlay)
{
    // 400 letters are far wider than the window, so the label must shorten what it draws instead
    // of growing.
    m_overlay->setText(QString(400, QLatin1Char('x')));
    m_overlay->show();
    QApplication::processEvents();
    EXPECT_TRUE(m_overlay->rect().contains(m_frame->geometry()));
    // text() still measures wider than the label, so the label cannot show it in full.
    EXPECT_LT(m_label->width(), m_label->fontMetrics().horizontalAdvance(m_label->text()));
}

TEST_F(InfoOverlayTest, LooksLikeItsReference)
{
    // The common style sheet: a translucent rounded frame in the corner,
    // the warning icon left of the text, which is elided as the overlay is
    // narrower than the message.
    Libraries::View::Helpers::applyStyleSheetFile(
        &m_window, QStringLiteral(":/Libraries/View/Styles/Common/CommonStylesheet.qss"));
    // SetUp() asked for 300 by 200, which does not fit into the fixed window of 240 by 100 below.
    m_below->setMinimumSize(0, 0);
    m_below->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_window.setFixedSize(240, 100);
    m_overlay->setMessageType(1);
    m_overlay->setText(QStringLiteral("Loading the materials of kitchen.mvs"));
    m_overlay->show();
    QApplication::processEvents();
    const QString failure
        = ViewTestTools::compareWithReference(&m_window, QStringLiteral("InfoOverlay"));
    // The comparison returns an empty string on a match and otherwise the reason, which is
    // printed.
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}
