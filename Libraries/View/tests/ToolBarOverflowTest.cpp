// A bar narrower than its controls: the groups that do not fit wait behind
// the extension button in a popup, from the right, and go back to their
// columns, with the columns' widths, when the bar widens again.
#include <Libraries/View/Widgets/ToolBarOverflow.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <array>

using Libraries::View::Widgets::ToolBarOverflow;

namespace {

/// A button, then three groups of a label, a gap of 30 and a button.
class Bar : public QWidget {
public:
    Bar()
        : m_grid(new QGridLayout(this))
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->addWidget(new QPushButton(QStringLiteral("Menu")), 0, 0);
        for (int group = 0; group < 3; ++group) {
            // Group g has its label in column 1 + 3g, its gap in 2 + 3g and its button in 3 + 3g,
            // so group 2 fills columns 7 to 9.
            const int first = 1 + 3 * group;
            labels[group] = new QLabel(QStringLiteral("Group %1:").arg(group));
            m_grid->addWidget(labels[group], 0, first);
            m_grid->setColumnMinimumWidth(first + 1, 30);
            buttons[group] = new QPushButton(QStringLiteral("Control %1").arg(group));
            m_grid->addWidget(buttons[group], 0, first + 2);
        }
        // Column 8 is the gap of the last group, the first to leave, so the tests can follow a
        // stretch as well as a minimum width out of the grid and back.
        m_grid->setColumnStretch(8, 1);
        // Made once the grid is filled. addGroup names only a group's first widget; the tests
        // expect the gap and the button after it to move along.
        overflow = new ToolBarOverflow(this, m_grid);
        for (QLabel* label : labels)
            overflow->addGroup(label);
    }

    // Takes the width from the overflow instead of the grid, whose own minimum has to hold the
    // groups still in it. The tests use it as the narrowest width to resize to.
    QSize minimumSizeHint() const override
    {
        return { overflow->minimumWidth(), QWidget::minimumSizeHint().height() };
    }

    int columnOf(QWidget* widget) const
    {
        const int index = m_grid->indexOf(widget);
        // The column starts at -1 and keeps that value for a widget outside the grid, such as one
        // moved to the popup.
        int row = 0, column = -1, rowSpan = 0, columnSpan = 0;
        if (index >= 0)
            m_grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return column;
    }

    /// Shown inside the bar's rectangle.
    bool showsInBar(QWidget* widget) const
    {
        // The window test rules out a widget shown in the popup. It has to come before mapTo,
        // which needs the bar to be an ancestor of the widget.
        return widget->isVisible() && widget->window() == this
            && rect().contains(QRect(widget->mapTo(this, QPoint(0, 0)), widget->size()));
    }

    QGridLayout* m_grid;
    std::array<QLabel*, 3> labels {};
    std::array<QPushButton*, 3> buttons {};
    ToolBarOverflow* overflow = nullptr;
};

TEST(ToolBarOverflow, GroupsThatDoNotFitWaitBehindTheExtensionButtonFromTheRight)
{
    Bar bar;
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const int fullWidth = bar.sizeHint().width();
    bar.resize(fullWidth, bar.sizeHint().height());
    QApplication::processEvents();
    for (QPushButton* button : bar.buttons)
        EXPECT_TRUE(bar.showsInBar(button));
    EXPECT_FALSE(bar.overflow->extensionButton()->isVisible()) << "all fit: no extension";
    EXPECT_LT(bar.minimumSizeHint().width(), fullWidth / 2);

    // A little narrower: the last group leaves, the button shows at the end.
    bar.resize(fullWidth - 10, bar.height());
    QApplication::processEvents();
    EXPECT_TRUE(bar.showsInBar(bar.buttons[0]));
    EXPECT_TRUE(bar.showsInBar(bar.buttons[1]));
    EXPECT_EQ(bar.columnOf(bar.buttons[2]), -1);
    ASSERT_TRUE(bar.showsInBar(bar.overflow->extensionButton()));
    EXPECT_EQ(bar.m_grid->columnMinimumWidth(8), 0) << "the group's gap leaves with it";
    EXPECT_EQ(bar.m_grid->columnStretch(8), 0);
    QTest::mouseClick(bar.overflow->extensionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.overflow->popup()));
    EXPECT_TRUE(bar.buttons[2]->isVisible());
    EXPECT_TRUE(bar.labels[2]->isVisible());
    // The popup holds the very same widgets under a new parent, not copies of them.
    EXPECT_EQ(bar.buttons[2]->window(), bar.overflow->popup());
    bar.overflow->popup()->hide();

    // As narrow as it goes: every group in the popup, one row each.
    bar.resize(bar.minimumSizeHint().width(), bar.height());
    QApplication::processEvents();
    EXPECT_TRUE(bar.showsInBar(bar.overflow->extensionButton()));
    bar.overflow->showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.overflow->popup()));
    for (int group = 0; group < 3; ++group) {
        SCOPED_TRACE(group);
        EXPECT_TRUE(bar.buttons[group]->isVisible());
        EXPECT_EQ(bar.buttons[group]->window(), bar.overflow->popup());
        // Groups leave the bar from the right, yet in the popup they keep the bar's order from top
        // to bottom: 0 above 1 above 2.
        if (group > 0) {
            EXPECT_GT(bar.buttons[group]->y(), bar.buttons[group - 1]->y());
        }
    }

    // Wide again: everything back in its column, the gaps restored.
    bar.resize(fullWidth + 50, bar.height());
    QApplication::processEvents();
    // The popup was left open above, so it has to close without help from the test once the groups
    // return.
    EXPECT_FALSE(bar.overflow->popup()->isVisible());
    EXPECT_FALSE(bar.overflow->extensionButton()->isVisible());
    for (int group = 0; group < 3; ++group) {
        SCOPED_TRACE(group);
        EXPECT_EQ(bar.columnOf(bar.labels[group]), 1 + 3 * group);
        EXPECT_EQ(bar.columnOf(bar.buttons[group]), 3 + 3 * group);
        EXPECT_EQ(bar.m_grid->columnMinimumWidth(2 + 3 * group), 30);
        EXPECT_TRUE(bar.showsInBar(bar.buttons[group]));
    }
    EXPECT_EQ(bar.m_grid->columnStretch(8), 1);
}

TEST(ToolBarOverflow, AWidgetHiddenInTheBarStaysHiddenInThePopupAndBack)
{
    Bar bar;
    // Hidden explicitly, before the window shows. Qt also hides a widget when its parent changes,
    // so the overflow has to tell the two apart: label 1 must reappear after each move and label 2
    // must not.
    bar.labels[2]->hide();
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const int fullWidth = bar.sizeHint().width();
    bar.resize(bar.minimumSizeHint().width(), bar.height());
    QApplication::processEvents();
    bar.overflow->showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.overflow->popup()));
    EXPECT_FALSE(bar.labels[2]->isVisible());
    EXPECT_TRUE(bar.labels[1]->isVisible());
    // fullWidth was taken with label 2 hidden, and a hidden widget takes no room in the layout;
    // the extra 200 leaves space to spare.
    bar.resize(fullWidth + 200, bar.height());
    QApplication::processEvents();
    EXPECT_FALSE(bar.labels[2]->isVisible());
    EXPECT_TRUE(bar.labels[1]->isVisible());
}

} // namespace
