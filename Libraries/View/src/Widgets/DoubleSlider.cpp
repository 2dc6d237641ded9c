/*
 * Gives an integer slider a fractional value by scaling it with m_scaleFactor, and can keep a spin
 * box in step with it. A change made in either control is copied to the other with that one's
 * signals blocked, so it doesn't echo back, and is then announced through sliderValueChanged. The
 * spin box takes its limits and value from the slider when it is created.
 */
#include <Libraries/View/Widgets/DoubleSlider.h>

#include <Libraries/View/Widgets/RoundedDoubleSpinBox.h>

#include <boost/math/special_functions/round.hpp>

#include <QMouseEvent>
#include <QSignalBlocker>

#include <cmath>
#include <limits>

namespace Libraries::View::Widgets {

DoubleSlider::DoubleSlider()
{
    connect(this, &QSlider::valueChanged, this, &DoubleSlider::onSliderValueChanged);
}

DoubleSlider::DoubleSlider(double minimum, double maximum, double singleStep, double pageStep,
    double value, Qt::Orientation orientation)
    : DoubleSlider()
{
    setOrientation(orientation);
    // The range comes before the value because QSlider clamps a value to the range in force.
    setMinimum(positionFromValue(minimum));
    setMaximum(positionFromValue(maximum));
    setSingleStep(positionFromValue(singleStep));
    setPageStep(positionFromValue(pageStep));
    setValue(positionFromValue(value));
    setMinimumHeight(16);
}

QDoubleSpinBox* DoubleSlider::createSpinBox(int decimals, const QString& suffix, bool rounded)
{
    m_spinBox = rounded ? new RoundedDoubleSpinBox() : new QDoubleSpinBox();
    m_spinBox->setMinimum(valueFromPosition(minimum()));
    m_spinBox->setMaximum(valueFromPosition(maximum()));
    m_spinBox->setSingleStep(valueFromPosition(singleStep()));
    m_spinBox->setDecimals(decimals);
    m_spinBox->setValue(valueFromPosition(value()));
    m_spinBox->setSuffix(suffix);
    m_spinBox->setAlignment(Qt::AlignCenter);
    // Connected last, so filling in the initial values above doesn't reach the slider.
    connect(m_spinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
        &DoubleSlider::onSpinBoxValueChanged);
    return m_spinBox;
}

double DoubleSlider::doubleValue() const
{
    return valueFromPosition(value());
}

void DoubleSlider::setDoubleValue(double value)
{
    {
        const QSignalBlocker blocker(this);
        setValue(positionFromValue(value));
    }
    if (m_spinBox) {
        // The spin box gets the value itself, not the slider's, which is rounded to a whole
        // position.
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(value);
    }
}

void DoubleSlider::setMinimumValue(double value)
{
    setMinimum(positionFromValue(value));
    if (m_spinBox)
        m_spinBox->setMinimum(value);
}

void DoubleSlider::setMaximumValue(double value)
{
    setMaximum(positionFromValue(value));
    if (m_spinBox)
        m_spinBox->setMaximum(value);
}

double DoubleSlider::valueFromPosition(int position) const
{
    return static_cast<double>(position) / m_scaleFactor;
}

int DoubleSlider::positionFromValue(double value) const
{
    double rounded = 0.0;
    try {
        rounded = boost::math::round(value * m_scaleFactor);
    } catch (const boost::math::rounding_error&) {
        return 0; // infinite or not a number
    }
    // Converting a double outside the range of int is undefined, so the limits stand in. With a
    // factor of 100, 3e7 scales to 3e9 and yields 2147483647.
    if (rounded > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (rounded < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

void DoubleSlider::mouseMoveEvent(QMouseEvent* e)
{
    const int span = width();
    // Wrapping applies to drags with the left button, and the width must be positive because it is
    // the divisor below.
    if (!m_wrapAround || span <= 0 || !(e->buttons() & Qt::LeftButton)) {
        QSlider::mouseMoveEvent(e);
        return;
    }
    const QPointF position = e->localPos();
    // Brings the position back into the width from either side: at a width of 200, 250 becomes 50
    // and -30 becomes 170.
    const double wrappedX = position.x() - span * std::floor(position.x() / span);
    QMouseEvent wrapped(e->type(), QPointF(wrappedX, position.y()),
        e->windowPos() + QPointF(wrappedX - position.x(), 0.0),
        e->screenPos() + QPointF(wrappedX - position.x(), 0.0), e->button(), e->buttons(),
        e->modifiers(), e->source());
    QSlider::mouseMoveEvent(&wrapped);
    // The base class saw only the copy, so its answer is carried back to the real event.
    e->setAccepted(wrapped.isAccepted());
}

void DoubleSlider::onSliderValueChanged(int value)
{
    if (m_spinBox) {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(valueFromPosition(value));
    }
    emit sliderValueChanged(valueFromPosition(this->value()));
}

void DoubleSlider::onSpinBoxValueChanged(double value)
{
    {
        const QSignalBlocker blocker(this);
        setValue(positionFromValue(value));
    }
    // Sends the slider's own value, so receivers get it rounded and clamped to the slider's range.
    emit sliderValueChanged(valueFromPosition(this->value()));
}

void DoubleSlider::onCheckBoxStateChanged(int state)
{
    // A partially checked box counts as off.
    const bool enabled = state == Qt::Checked;
    setEnabled(enabled);
    if (m_spinBox)
        m_spinBox->setEnabled(enabled);
}

} // namespace Libraries::View::Widgets
