// The scrollable column of navigation buttons on a shown host: the switch
// between the unscrolled and the scrolled layout at the exact host height,
// the window of buttons while scrolled, the scroll steps, the bounding
// rectangle, the buttons' style properties and the mouse moves kept from
// the host.
#include <ViewerLibrary/View/Navigation/ScrollableNavigationBar.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

using Libraries::ViewerLibrary::View::Basics::ScrollableNavigationBar;

class MoveCountingButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        ++moves;
        QPushButton::mouseMoveEvent(event);
    }
};

/// A shown window whose child is the host, so that resizing the host sends
/// its resize event at once; a bar of `count` buttons with groups ending
/// after the given indices, placed at (20, 20).
class ScrollableNavigationBarTest : public ::testing::Test {
protected:
    void build(int count, const std::vector<int>& groupEnds, int hostHeight, int position = 20)
    {
        m_window.resize(200, 1000);
        m_host = new QWidget(&m_window);
        m_host->resize(100, hostHeight);
        m_bar = std::make_unique<ScrollableNavigationBar>(m_host);
        for (int index = 0; index < count; ++index) {
            auto* button = new MoveCountingButton(m_host);
            m_buttons.push_back(button);
            m_bar->addButton(button);
            for (int end : groupEnds) {
                if (end == index)
                    m_bar->addSeparator();
            }
        }
        m_bar->updateButtonSizes();
        m_window.show();
        m_bar->setPosition(position, position);
    }

    int shownCount() const
    {
        int shown = 0;
        for (const QWidget* button : m_buttons)
            shown += button->isHidden() ? 0 : 1;
        return shown;
    }

    bool scrolled() const
    {
        return !m_bar->scrollUpBox()->isHidden() && !m_bar->scrollDownBox()->isHidden();
    }

    QWidget m_window;
    QWidget* m_host = nullptr;
    std::unique_ptr<ScrollableNavigationBar> m_bar;
    std::vector<MoveCountingButton*> m_buttons;
};

TEST_F(ScrollableNavigationBarTest, TenButtonsWithTwoGroupsNeed452PixelsBelowTheCorner)
{
    build(10, { 2, 6 }, 492);
    ASSERT_FALSE(scrolled());
    EXPECT_EQ(shownCount(), 10);
    // Each group end adds two spacings after its widget.
    const std::vector<int> expectedTops { 20, 64, 108, 160, 204, 248, 292, 344, 388, 432 };
    for (int index = 0; index < 10; ++index) {
        EXPECT_EQ(m_buttons[index]->geometry(), QRect(20, expectedTops[index], 40, 40))
            << "button " << index;
    }
    EXPECT_EQ(m_bar->getBoundingRect(), QRect(20, 20, 40, 452));
    EXPECT_FALSE(m_bar->scrollUpButton()->isEnabled());
    EXPECT_FALSE(m_bar->scrollDownButton()->isEnabled());

    m_host->resize(100, 491);
    ASSERT_TRUE(scrolled());
    EXPECT_EQ(m_bar->scrollUpBox()->geometry(), QRect(20, 20, 40, 20));
    EXPECT_EQ(shownCount(), 9);
    EXPECT_TRUE(m_buttons[9]->isHidden());
    // While scrolled, the group ends leave no gaps.
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(m_buttons[index]->pos(), QPoint(20, 44 + 44 * index)) << "button " << index;
    EXPECT_EQ(m_bar->scrollDownBox()->geometry(), QRect(20, 440, 40, 20));
    EXPECT_EQ(m_bar->getBoundingRect(), QRect(20, 20, 40, 440));
    EXPECT_FALSE(m_bar->scrollUpButton()->isEnabled());
    EXPECT_TRUE(m_bar->scrollDownButton()->isEnabled());
}

TEST_F(ScrollableNavigationBarTest, ScrollStepsKeepTheWindowInsideTheColumn)
{
    build(10, { 2, 6 }, 300);
    // (300 + 4 - 40 - 8 - 40) / 44 = 4 buttons fit.
    ASSERT_TRUE(scrolled());
    ASSERT_EQ(shownCount(), 4);

    m_bar->scrollUpButton()->click();
    EXPECT_EQ(m_bar->firstVisible(), 0) << "up with the first button shown";

    for (int step = 1; step <= 6; ++step) {
        m_bar->scrollDownButton()->click();
        EXPECT_EQ(m_bar->firstVisible(), step);
        EXPECT_EQ(shownCount(), 4);
        EXPECT_EQ(m_buttons[step]->pos(), QPoint(20, 44)) << "step " << step;
    }
    EXPECT_FALSE(m_buttons[9]->isHidden());
    EXPECT_FALSE(m_bar->scrollDownButton()->isEnabled());
    EXPECT_TRUE(m_bar->scrollUpButton()->isEnabled());
    m_bar->scrollDownButton()->click();
    EXPECT_EQ(m_bar->firstVisible(), 6) << "down with the last button shown";

    m_bar->scrollUpButton()->click();
    EXPECT_EQ(m_bar->firstVisible(), 5);
    EXPECT_TRUE(m_bar->scrollDownButton()->isEnabled());

    // Growing until everything fits restores the first button and the gaps.
    m_host->resize(100, 600);
    EXPECT_FALSE(scrolled());
    EXPECT_EQ(m_bar->firstVisible(), 0);
    EXPECT_EQ(shownCount(), 10);
    EXPECT_EQ(m_buttons[3]->pos(), QPoint(20, 160));
}

TEST_F(ScrollableNavigationBarTest, HostTooShortForAnyButtonStillShowsOne)
{
    build(10, {}, 60);
    ASSERT_TRUE(scrolled());
    EXPECT_EQ(shownCount(), 1);
    EXPECT_FALSE(m_buttons[0]->isHidden());
    EXPECT_EQ(m_bar->scrollDownBox()->pos(), QPoint(20, 88));
}

TEST_F(ScrollableNavigationBarTest, GroupEndAfterTheLastButtonCountsInTheSpaceNeeded)
{
    // Two buttons and a trailing group end: 80 + 3 spacings = 92 at y = 0.
    build(2, { 1 }, 92, 0);
    EXPECT_FALSE(scrolled());
    m_host->resize(100, 91);
    EXPECT_TRUE(scrolled());
}

TEST_F(ScrollableNavigationBarTest, EmptyColumnIgnoresSeparatorsAndShowsNothing)
{
    build(0, {}, 100);
    m_bar->addSeparator();
    m_bar->setPosition(20, 20);
    EXPECT_FALSE(scrolled());
    EXPECT_TRUE(m_bar->getBoundingRect().isEmpty());
    for (int index = 0; index < 2; ++index) {
        m_buttons.push_back(new MoveCountingButton(m_host));
        m_bar->addButton(m_buttons.back());
    }
    m_bar->updateButtonSizes();
    m_host->resize(100, 200);
    // The separator given before the first button left no gap.
    EXPECT_EQ(m_buttons[1]->pos(), QPoint(20, 64));
    EXPECT_EQ(m_bar->getBoundingRect(), QRect(20, 20, 40, 84));
}

TEST_F(ScrollableNavigationBarTest, MouseMovesOverAButtonShowTheArrowAndStopThere)
{
    build(3, {}, 400);
    m_host->setCursor(Qt::CrossCursor);
    // With a button held: Qt hands plain hover moves only to widgets that
    // track the mouse.
    QMouseEvent move(
        QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_buttons[1], &move);
    EXPECT_EQ(m_host->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(m_buttons[1]->moves, 0);

    // A widget outside the column gets its moves.
    auto* hostButton = new MoveCountingButton(&m_window);
    QApplication::sendEvent(hostButton, &move);
    EXPECT_EQ(hostButton->moves, 1);
}

TEST_F(ScrollableNavigationBarTest, MadeButtonsCarryTheStylePropertiesAndStayOutOfFocus)
{
    build(0, {}, 100);
    QPushButton* push = m_bar->createPushButton("homeButton", QStringLiteral("Home"));
    QRadioButton* radio = m_bar->createRadioButton("rollButton", QStringLiteral("Roll"));
    for (QAbstractButton* button :
        { static_cast<QAbstractButton*>(push), static_cast<QAbstractButton*>(radio) }) {
        SCOPED_TRACE(button->toolTip().toStdString());
        EXPECT_EQ(button->parentWidget(), m_host);
        EXPECT_EQ(button->property("style").toString(), QStringLiteral("navigationButton"));
        EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
        EXPECT_TRUE(button->autoFillBackground());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(push->property("button").toString(), QStringLiteral("homeButton"));
    EXPECT_EQ(radio->property("button").toString(), QStringLiteral("rollButton"));

    for (QPushButton* scroll : { m_bar->scrollUpButton(), m_bar->scrollDownButton() }) {
        EXPECT_EQ(scroll->property("style").toString(), QStringLiteral("navigationButtonHalf"));
        EXPECT_TRUE(scroll->autoRepeat());
    }
    EXPECT_EQ(m_bar->scrollUpButton()->toolTip(), QStringLiteral("Scroll buttons up"));
    EXPECT_EQ(m_bar->scrollDownButton()->toolTip(), QStringLiteral("Scroll buttons down"));
    EXPECT_EQ(
        m_bar->scrollUpButton()->property("button").toString(), QStringLiteral("scrollUpButton"));
}

} // namespace
