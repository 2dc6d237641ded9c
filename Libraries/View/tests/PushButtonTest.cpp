/*
 * Exercises two push buttons with real events and a running event loop. The drag tests send
 * synthetic enter and leave events to a shown button and count its clicked signals around a hold
 * of half a second, so elapsed time decides the outcome. The layout test squeezes the other button
 * into a window narrower than its text and checks that its minimum size follows its size hint.
 */
#include <Libraries/View/Widgets/DragPushButton.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace Libraries::View::Widgets;

namespace {

class DragPushButtonTest : public ::testing::Test {
protected:
    DragPushButtonTest()
        : m_button(QStringLiteral("Objects"))
    {
        m_mime.setText(QStringLiteral("material"));
        m_button.show();
    }

    /// The drag enters the button; returns the event as the button left it.
    QDragEnterEvent enter()
    {
        QDragEnterEvent event(
            QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &m_mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_button, &event);
        // sendEvent delivers before it returns, so the copy handed back already carries the
        // accepted flag and drop action the button set.
        return event;
    }
    void leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(&m_button, &event);
    }

    DragPushButton m_button;
    QMimeData m_mime;
};

TEST_F(DragPushButtonTest, ADragHeldHalfASecondClicksOnce)
{
    QSignalSpy clicks(&m_button, &QAbstractButton::clicked);
    QElapsedTimer clock;
    clock.start();
    const QDragEnterEvent event = enter();
    // Accepted, so the leave still arrives, but a drop would do nothing.
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(event.dropAction(), Qt::IgnoreAction);
    QTest::qWait(300);
    // Only meaningful while the half second has not passed yet.
    if (clock.elapsed() < 450) {
        EXPECT_EQ(clicks.count(), 0);
    }
    // The waits add up to at least 800 ms, well past the half second, so the click must have come
    // by now.
    QTest::qWait(500);
    EXPECT_EQ(clicks.count(), 1);
    // A further 600 ms is longer than one hold period, so a repeating timer would show up here as
    // a second click.
    QTest::qWait(600);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(DragPushButtonTest, ADragLeavingEarlierDoesNotClick)
{
    QSignalSpy clicks(&m_button, &QAbstractButton::clicked);
    QElapsedTimer clock;
    clock.start();
    enter();
    QTest::qWait(300);
    leave();
    // On a slow machine the hold may have run out before the leave was sent; a click would then be
    // legitimate, so the test is skipped.
    if (clock.elapsed() >= 450)
        GTEST_SKIP() << "the event loop came back too late to leave in time";
    QTest::qWait(500);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(DragPushButtonTest, ACheckedButtonStaysCheckedAndAnUncheckedOneOpens)
{
    m_button.setCheckable(true);
    m_button.setChecked(true);
    QSignalSpy clicks(&m_button, &QAbstractButton::clicked);
    enter();
    QTest::qWait(800);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(m_button.isChecked());

    // setChecked emits toggled but not clicked, so the spy still reads 0 before the second hold,
    // which starts afresh after the leave.
    m_button.setChecked(false);
    leave();
    enter();
    QTest::qWait(800);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(m_button.isChecked());
}

TEST(IncompressiblePushButtonTest, KeepsItsSizeHintInASqueezedLayout)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* button = new IncompressiblePushButton(QStringLiteral("Load environment map"));
    layout->addWidget(button);
    window.resize(20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(button->minimumSize(), button->sizeHint());
    EXPECT_GE(button->width(), button->sizeHint().width());

    button->setText(QStringLiteral("Load a much longer environment map name"));
    // Checked without running the event loop: the minimum has to follow the new text within
    // setText itself.
    EXPECT_EQ(button->minimumSize(), button->sizeHint());
}

} // namespace
