/*
 * Checks the layout that the dialog and page base classes set up for their subclasses, and the
 * dialog's results. Small subclasses make inherited members reachable, so the tests can read
 * margins, spacing and cell positions straight from the grid.
 */
#include <Libraries/View/Base/Dialog.h>
#include <Libraries/View/Base/GridPage.h>

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Libraries::View::Base;

namespace {

// Fills rows 0 and 1 over two columns, which fixes the numbers used below: the stretching gap
// lands in row 2 and the buttons in row 3.
class TwoRowDialog : public Dialog {
public:
    TwoRowDialog()
        : Dialog(nullptr)
    {
        m_gridLayout->addWidget(new QLabel(QStringLiteral("caption")), 0, 0, 1, 2);
        m_gridLayout->addWidget(new QLabel(QStringLiteral("value")), 1, 1);
    }
    using Dialog::addButtonRow;
    QGridLayout* grid() const { return m_gridLayout; }
    QHBoxLayout* buttons() const { return m_buttonLayout; }
    void ok() { onOkButtonClicked(); }
    void cancel() { onCancelButtonClicked(); }
};

TEST(DialogTest, FramesTheGridAndAddsOneButtonRow)
{
    TwoRowDialog dialog;
    EXPECT_EQ(dialog.windowFlags(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    EXPECT_EQ(dialog.layout(), dialog.grid());
    EXPECT_EQ(dialog.grid()->contentsMargins(), QMargins(20, 20, 15, 15));
    EXPECT_EQ(dialog.grid()->horizontalSpacing(), 8);
    // There is no button layout until addButtonRow is called.
    EXPECT_EQ(dialog.buttons(), nullptr);

    dialog.addButtonRow();
    QHBoxLayout* buttons = dialog.buttons();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(dialog.grid()->rowMinimumHeight(2), 10);
    EXPECT_EQ(dialog.grid()->rowStretch(2), 1);
    EXPECT_EQ(dialog.grid()->itemAtPosition(3, 0), buttons);
    // The same layout in both cells shows that the button row spans the full width of the grid.
    EXPECT_EQ(dialog.grid()->itemAtPosition(3, 1), buttons);
    EXPECT_EQ(buttons->spacing(), 10);
    ASSERT_EQ(buttons->count(), 1);
    // A spacer is the row's sole item before a subclass adds buttons.
    EXPECT_NE(buttons->itemAt(0)->spacerItem(), nullptr);

    const int rows = dialog.grid()->rowCount();
    const int items = dialog.grid()->count();
    // A second call must change nothing: the layout object, the row count and the item count stay
    // the same.
    dialog.addButtonRow();
    EXPECT_EQ(dialog.buttons(), buttons);
    EXPECT_EQ(dialog.grid()->rowCount(), rows);
    EXPECT_EQ(dialog.grid()->count(), items);

    // Content added afterwards goes below the buttons; nothing reorders it.
    auto* late = new QLabel(QStringLiteral("late"));
    // Rows 0 to 3 exist by now, so rowCount() is 4 and the label goes into row 4.
    dialog.grid()->addWidget(late, dialog.grid()->rowCount(), 0);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    dialog.grid()->getItemPosition(
        dialog.grid()->indexOf(late), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 4);
}

TEST(DialogTest, OkAcceptsAndCancelRejects)
{
    TwoRowDialog dialog;
    // The handlers set the result without the dialog being shown.
    dialog.ok();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.cancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

class Page : public GridPage {
public:
    QGridLayout* grid() const { return m_gridLayout; }
};

TEST(GridPageTest, LabelColumnAndSignals)
{
    Page page;
    EXPECT_EQ(page.grid()->contentsMargins(), QMargins(30, 5, 10, 10));
    EXPECT_EQ(page.grid()->horizontalSpacing(), 8);
    page.grid()->addWidget(new QLabel(QStringLiteral("a title over two columns")), 0, 0, 1, 2);
    // An item spanning both columns does not count towards the label column, so the width is still
    // 0.
    EXPECT_EQ(page.getLabelColumnWidth(), 0);
    auto* label = new QLabel(QStringLiteral("Exposure"));
    page.grid()->addWidget(label, 1, 0);
    EXPECT_EQ(page.getLabelColumnWidth(), label->minimumSizeHint().width());
    page.setLabelColumnWidth(120);
    EXPECT_EQ(page.grid()->columnMinimumWidth(0), 120);
    page.setSignalsBlocked(true);
    // The grid made the label a child of the page, and blocking the page's signals reaches it
    // there.
    EXPECT_TRUE(label->signalsBlocked());
    page.setSignalsBlocked(false);
    EXPECT_FALSE(label->signalsBlocked());
}

} // namespace
