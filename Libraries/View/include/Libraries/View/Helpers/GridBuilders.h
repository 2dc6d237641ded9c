#pragma once

#include <Qt>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QString;

namespace Libraries::View::Widgets {
class DoubleSlider;
class ElideLabel;
class ElideTextField;
class IncompressiblePushButton;
class LogarithmicSlider;
} // namespace Libraries::View::Widgets

/// Builders that create a widget without a parent, style it, place it in
/// one cell of a grid (row span 1, the given column span, no alignment) and
/// return it; the grid's widget becomes its parent. GUI thread only.
namespace Libraries::View::Helpers {

/// A field label: style "textLabel", right and vertically centred, 6 pixels
/// of right margin, "font: bold;" when bold.
QLabel* addLabel(const QString& text, QGridLayout* grid, int row, int column, int columnSpan = 1,
    bool bold = false);
QLabel* addLabel(const QString& text, Qt::Alignment alignment, QGridLayout* grid, int row,
    int column, int columnSpan = 1, bool bold = false);
/// Elided on the right; style "textLabel", left and vertically centred.
Widgets::ElideLabel* addElideLabel(const QString& text, QGridLayout* grid, int row, int column,
    int columnSpan = 1, bool bold = false);
/// Elided in the middle (it shows paths); style "readOnlyLineEdit".
Widgets::ElideTextField* addElideTextField(
    const QString& text, QGridLayout* grid, int row, int column, int columnSpan = 1);
QLineEdit* addLineEdit(QGridLayout* grid, int row, int column, int columnSpan = 1);
QCheckBox* addCheckBox(
    const QString& text, QGridLayout* grid, int row, int column, int columnSpan = 1);
QRadioButton* addRadioButton(
    const QString& text, QGridLayout* grid, int row, int column, int columnSpan = 1);
Widgets::IncompressiblePushButton* addPushButton(
    const QString& text, QGridLayout* grid, int row, int column, int columnSpan = 1);
/// Horizontal.
Widgets::DoubleSlider* addDoubleSlider(double minimum, double maximum, double singleStep,
    double pageStep, double value, QGridLayout* grid, int row, int column, int columnSpan = 1);
/// Horizontal.
Widgets::LogarithmicSlider* addLogarithmicSlider(double minimum, double maximum, double singleStep,
    double pageStep, double value, QGridLayout* grid, int row, int column, int columnSpan = 1);
/// The slider's rounded spin box, placed in the cell with spans of 1.
void addSliderSpinBox(
    Widgets::DoubleSlider* slider, int decimals, QGridLayout* grid, int row, int column);
void addSliderSpinBox(Widgets::DoubleSlider* slider, int decimals, const QString& suffix,
    QGridLayout* grid, int row, int column);

} // namespace Libraries::View::Helpers
