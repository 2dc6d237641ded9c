#include <Libraries/View/Widgets/RoundedDoubleSpinBox.h>

namespace Libraries::View::Widgets {

RoundedDoubleSpinBox::RoundedDoubleSpinBox()
{
    setProperty("style", QStringLiteral("roundedSpinBox"));
}

QSize RoundedDoubleSpinBox::sizeHint() const
{
    QSize size = QAbstractSpinBox::sizeHint();
    size.rwidth() += 20;
    return size;
}

void RoundedDoubleSpinBox::stepBy(int steps)
{
    QAbstractSpinBox::stepBy(steps);
    // A step is a finished edit: listeners that act on editingFinished only
    // see arrow clicks, arrow keys and wheel steps too.
    emit editingFinished();
}

} // namespace Libraries::View::Widgets
