/*
 * Finds the correlated colour temperature of an XYZ colour by Robertson's method: it walks the
 * table of isotemperature lines until the signed distance from the colour changes sign, then
 * interpolates between the two lines in reciprocal temperature.
 */
#include <kelvane/Core/Common/ColorTransform/CorrelatedColorTemperature.h>

#include "Core/Common/ColorTransform/SpectralTables.h"

#include <cmath>

namespace kelvane {

bool correlatedColorTemperature(const double xyz[3], double* kelvin)
{
    const double sum = xyz[0] + xyz[1] + xyz[2];
    if (sum == 0.0) {
        *kelvin = 5004.0;
        return true;
    }
    const double x = xyz[0] / sum;
    const double y = xyz[1] / sum;
    const double denominator = 6.0 * y - x + 1.5;
    const double u = 2.0 * x / denominator;
    const double v = 3.0 * y / denominator;
    double previous = 0.0;
    for (int i = 0; i < tables::robertsonCount; ++i) {
        const double* line = tables::robertsonLines[i];
        const double t = line[3];
        const double d = ((v - line[2]) - t * (u - line[1])) / std::sqrt(1.0 + t * t);
        // With lines at 100 and 110 and distances 0.002 and -0.001, the result is 1e6 / 106.67,
        // about 9375 K.
        if (i > 0 && previous / d < 0.0) {
            const double m0 = tables::robertsonLines[i - 1][0];
            *kelvin = 1e6 / (m0 + (line[0] - m0) * previous / (previous - d));
            return true;
        }
        previous = d;
    }
    return false;
}

} // namespace kelvane
