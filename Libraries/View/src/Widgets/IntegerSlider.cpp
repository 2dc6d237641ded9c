/*
 * Keeps a slider and an optional spin box on the same integer value, with slider positions stored
 * as that value times m_scaleFactor. A change from either side goes through its slot, which
 * updates the other side and then emits sliderValueChanged once in unscaled units. Both slots
 * share m_updating, so the echo from the partner control ends at once.
 */
#include <Libraries/View/Widgets/IntegerSlider.h>

#include <QGridLayout>
#include <QSignalBlocker>
#include <QSpinBox>

namespace Libraries::View::Widgets {

IntegerSlider::IntegerSlider(
    int minimum, int maximum, int singleStep, int pageStep, int value, Qt::Orientation orientation)
{
    setOrientation(orientation);
    setMinimum(minimum * m_scaleFactor);
    setMaximum(maximum * m_scaleFactor);
    setSingleStep(singleStep * m_scaleFactor);
    setPageStep(pageStep * m_scaleFactor);
    setValue(value * m_scaleFactor);
    setMinimumHeight(16);
    // Connected last, so the range and start value set above emit no sliderValueChanged.
    connect(this, &QSlider::valueChanged, this, &IntegerSlider::onSliderValueChanged);
}

IntegerSlider* IntegerSlider::addToGrid(int minimum, int maximum, int singleStep, int pageStep,
    int value, QGridLayout* grid, int row, int column, int columnSpan)
{
    auto* slider = new IntegerSlider(minimum, maximum, singleStep, pageStep, value, Qt::Horizontal);
    grid->addWidget(slider, row, column, 1, columnSpan);
    return slider;
}

int IntegerSlider::integerValue() const
{
    return value() / m_scaleFactor;
}

void IntegerSlider::setValueSilently(int value)
{
    {
        // Blocking the slider also keeps onSliderValueChanged from running, so the spin box has to
        // be set by hand below.
        const QSignalBlocker blocker(this);
        setValue(value * m_scaleFactor);
    }
    if (m_spinBox) {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(value);
    }
}

void IntegerSlider::onSliderValueChanged(int value)
{
    if (m_updating)
        return;
    m_updating = true;
    if (m_spinBox)
        m_spinBox->setValue(value / m_scaleFactor);
    emit sliderValueChanged(this->value() / m_scaleFactor);
    m_updating = false;
}

void IntegerSlider::onSpinBoxValueChanged(int value)
{
    if (m_updating)
        return;
    m_updating = true;
    setValue(value * m_scaleFactor);
    emit sliderValueChanged(this->value() / m_scaleFactor);
    m_updating = false;
}

} // namespace Libraries::View::Widgets
