#pragma once

#include <Libraries/View/Widgets/DoubleSlider.h>

namespace Libraries::View::Widgets {

/// A double slider whose positions are the natural logarithm of the value
/// times 1000000, so equal distances are equal ratios; steps are ratios too
/// (a step of 1 becomes 0). Values shown are clamped to the minimum and
/// maximum given at construction.
class LogarithmicSlider : public DoubleSlider {
public:
    LogarithmicSlider(double minimum, double maximum, double singleStep, double pageStep,
        double value, Qt::Orientation orientation);

    double valueFromPosition(int position) const override;
    /// Throws boost::math::rounding_error for a value that is not positive
    /// and finite.
    int positionFromValue(double value) const override;

private:
    double m_minimumValue;
    double m_maximumValue;
};

} // namespace Libraries::View::Widgets
