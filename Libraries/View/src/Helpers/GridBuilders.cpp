/*
 * Creates widgets and puts them into a QGridLayout in one call, so that a form can be built cell
 * by cell. The builders set up a widget without giving it a parent and pass it to place, which
 * adds it to the grid and hands it back for further use. The spin box functions differ: they start
 * from an existing slider and return nothing.
 */
#include <Libraries/View/Helpers/GridBuilders.h>

#include <Libraries/View/Widgets/ElideLabel.h>
#include <Libraries/View/Widgets/ElideTextField.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/LogarithmicSlider.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace Libraries::View::Helpers {

namespace {

// Being a template, it returns the widget with its concrete type, so a builder can create, place
// and return it in one expression. The widget takes up one row. Its parent becomes the widget on
// which the grid is installed; until then it has none, so a grid that is never installed leaves it
// without an owner.
template <typename Widget>
Widget* place(Widget* widget, QGridLayout* grid, int row, int column, int columnSpan)
{
    grid->addWidget(widget, row, column, 1, columnSpan);
    return widget;
}

const QString boldSheet = QStringLiteral("font: bold;");

} // namespace

// Right-aligned by default, which puts the text next to the field in the column that follows.
QLabel* addLabel(
    const QString& text, QGridLayout* grid, int row, int column, int columnSpan, bool bold)
{
    return addLabel(text, Qt::AlignRight | Qt::AlignVCenter, grid, row, column, columnSpan, bold);
}

QLabel* addLabel(const QString& text, Qt::Alignment alignment, QGridLayout* grid, int row,
    int column, int columnSpan, bool bold)
{
    auto* label = new QLabel(text);
    // A dynamic property that style sheets can select by. It is set before the label is shown,
    // since Qt does not restyle a widget by itself when such a property changes later.
    label->setProperty("style", QStringLiteral("textLabel"));
    label->setAlignment(alignment);
    // The margin on the right keeps right-aligned text from touching the next column.
    label->setContentsMargins(0, 0, 6, 0);
    if (bold)
        label->setStyleSheet(boldSheet);
    return place(label, grid, row, column, columnSpan);
}

// Unlike addLabel, this aligns the text to the left and sets no margin; Qt::ElideRight asks for
// the dots at the end of a text that is too long.
Widgets::ElideLabel* addElideLabel(
    const QString& text, QGridLayout* grid, int row, int column, int columnSpan, bool bold)
{
    auto* label = new Widgets::ElideLabel(Qt::ElideRight, nullptr);
    label->setText(text);
    label->setProperty("style", QStringLiteral("textLabel"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (bold)
        label->setStyleSheet(boldSheet);
    return place(label, grid, row, column, columnSpan);
}

Widgets::ElideTextField* addElideTextField(
    const QString& text, QGridLayout* grid, int row, int column, int columnSpan)
{
    // Eliding in the middle keeps both ends readable, such as the first folder and the file name
    // of a long path.
    auto* field = new Widgets::ElideTextField(Qt::ElideMiddle, nullptr);
    field->setText(text);
    field->setProperty("style", QStringLiteral("readOnlyLineEdit"));
    return place(field, grid, row, column, columnSpan);
}

QLineEdit* addLineEdit(QGridLayout* grid, int row, int column, int columnSpan)
{
    return place(new QLineEdit(), grid, row, column, columnSpan);
}

QCheckBox* addCheckBox(const QString& text, QGridLayout* grid, int row, int column, int columnSpan)
{
    return place(new QCheckBox(text), grid, row, column, columnSpan);
}

QRadioButton* addRadioButton(
    const QString& text, QGridLayout* grid, int row, int column, int columnSpan)
{
    return place(new QRadioButton(text), grid, row, column, columnSpan);
}

Widgets::IncompressiblePushButton* addPushButton(
    const QString& text, QGridLayout* grid, int row, int column, int columnSpan)
{
    return place(new Widgets::IncompressiblePushButton(text), grid, row, column, columnSpan);
}

Widgets::DoubleSlider* addDoubleSlider(double minimum, double maximum, double singleStep,
    double pageStep, double value, QGridLayout* grid, int row, int column, int columnSpan)
{
    return place(
        new Widgets::DoubleSlider(minimum, maximum, singleStep, pageStep, value, Qt::Horizontal),
        grid, row, column, columnSpan);
}

// Takes the same arguments in the same order as addDoubleSlider, so a row can change its scale by
// changing the call.
Widgets::LogarithmicSlider* addLogarithmicSlider(double minimum, double maximum, double singleStep,
    double pageStep, double value, QGridLayout* grid, int row, int column, int columnSpan)
{
    return place(new Widgets::LogarithmicSlider(
                     minimum, maximum, singleStep, pageStep, value, Qt::Horizontal),
        grid, row, column, columnSpan);
}

void addSliderSpinBox(
    Widgets::DoubleSlider* slider, int decimals, QGridLayout* grid, int row, int column)
{
    addSliderSpinBox(slider, decimals, QString(), grid, row, column);
}

// The slider makes the spin box itself, and only the placing is done here. The spin box is not
// returned, so a caller that needs the pointer has to create and place it on its own.
void addSliderSpinBox(Widgets::DoubleSlider* slider, int decimals, const QString& suffix,
    QGridLayout* grid, int row, int column)
{
    place(slider->createSpinBox(decimals, suffix, true), grid, row, column, 1);
}

} // namespace Libraries::View::Helpers
