/*
 * Reads and changes a QGridLayout that is already filled: it silences the widgets, measures a
 * column, finds a widget's cell and moves part of a row to the right. Items without a widget, such
 * as spacers and nested layouts, are passed over.
 */
#include <Libraries/View/Helpers/GridUtilities.h>

#include <QGridLayout>
#include <QWidget>

#include <algorithm>

namespace Libraries::View::Helpers {

// Sets the state and does not count calls, so unblocking also releases a widget that other code
// had blocked before.
void blockGridSignals(QGridLayout* grid, bool block)
{
    for (int index = 0; index < grid->count(); ++index)
        if (QWidget* widget = grid->itemAt(index)->widget())
            widget->blockSignals(block);
}

int getColumnWidth(QGridLayout* grid, int column)
{
    int width = 0;
    for (int index = 0; index < grid->count(); ++index) {
        int row = 0, itemColumn = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &itemColumn, &rowSpan, &columnSpan);
        QWidget* widget = grid->itemAt(index)->widget();
        // An item over several columns says nothing about the width of one, so it is ignored:
        // hints of 40 and 65 beside a spanning 200 give 65. A column without widgets gives 0.
        if (widget && itemColumn == column && columnSpan == 1)
            width = std::max(width, widget->minimumSizeHint().width());
    }
    return width;
}

// A widget that is not in the grid gives 0, which is also the top row; getGridColumn returns -1
// for it and so tells the two apart.
int getGridRow(QGridLayout* grid, QWidget* widget)
{
    const int index = grid->indexOf(widget);
    if (index < 0)
        return 0;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return row;
}

int getGridColumn(QGridLayout* grid, QWidget* widget)
{
    const int index = grid->indexOf(widget);
    if (index < 0)
        return -1;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return column;
}

void shiftGridColumns(QGridLayout* grid, int row, int firstColumn, int shift)
{
    // Runs from right to left so that the target column has been vacated before it is filled: with
    // a shift of 1, columns 3, 2, 1 go to 4, 3, 2. The shift has to be positive for this.
    for (int column = grid->columnCount() - 1; column >= firstColumn; --column) {
        QLayoutItem* item = grid->itemAtPosition(row, column);
        if (item && item->widget()) {
            int rowSpan = 1, columnSpan = 1;
            const int index = grid->indexOf(item->widget());
            if (index >= 0) {
                int itemRow = 0, itemColumn = 0;
                // The spans must be read before takeAt, which removes the item's position. takeAt
                // also passes ownership to this code, and addItem gives it back to the grid.
                grid->getItemPosition(index, &itemRow, &itemColumn, &rowSpan, &columnSpan);
                grid->takeAt(index);
            }
            grid->addItem(item, row, column + shift, rowSpan, columnSpan, item->alignment());
        }
        // Width and stretch belong to the column in the whole grid, not to this row. The old
        // column is reset to 0 and gets new values if a later pass moves another column there.
        grid->setColumnMinimumWidth(column + shift, grid->columnMinimumWidth(column));
        grid->setColumnStretch(column + shift, grid->columnStretch(column));
        grid->setColumnMinimumWidth(column, 0);
        grid->setColumnStretch(column, 0);
    }
}

} // namespace Libraries::View::Helpers
