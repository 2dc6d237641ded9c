#pragma once

class QGridLayout;
class QWidget;

namespace Libraries::View::Helpers {

/// Blocks or unblocks the signals of every widget in the grid.
void blockGridSignals(QGridLayout* grid, bool block);
/// The widest minimum size hint among the widgets of the column that span
/// exactly one column; 0 when there are none.
int getColumnWidth(QGridLayout* grid, int column);
/// The widget's row; 0 when it is not in the grid.
int getGridRow(QGridLayout* grid, QWidget* widget);
/// The widget's column; -1 when it is not in the grid.
int getGridColumn(QGridLayout* grid, QWidget* widget);
/// Moves the items of one row from `firstColumn` on by `shift` columns to
/// the right, with the columns' minimum widths and stretches (those move
/// also where the row holds no widget).
void shiftGridColumns(QGridLayout* grid, int row, int firstColumn, int shift);

} // namespace Libraries::View::Helpers
