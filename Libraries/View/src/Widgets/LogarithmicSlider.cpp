#include <Libraries/View/Widgets/LogarithmicSlider.h>

#include <boost/math/special_functions/round.hpp>

#include <algorithm>
#include <cmath>

namespace Libraries::View::Widgets {

LogarithmicSlider::LogarithmicSlider(double minimum, double maximum, double singleStep,
    double pageStep, double value, Qt::Orientation orientation)
    : m_minimumValue(minimum)
    , m_maximumValue(maximum)
{
    m_scaleFactor = 1000000;
    setOrientation(orientation);
    setMinimumValue(minimum);
    setMaximumValue(maximum);
    setSingleStep(positionFromValue(singleStep));
    setPageStep(positionFromValue(pageStep));
    setValue(positionFromValue(value));
    setMinimumHeight(16);
}

double LogarithmicSlider::valueFromPosition(int position) const
{
    const double value = std::exp(static_cast<double>(position) / m_scaleFactor);
    return std::max(std::min(value, m_maximumValue), m_minimumValue);
}

int LogarithmicSlider::positionFromValue(double value) const
{
    // The logarithm of zero, a negative value or NaN is not finite, so the
    // rounding reports it instead of a silent position.
    return boost::math::iround(std::log(value) * m_scaleFactor);
}

} // namespace Libraries::View::Widgets
