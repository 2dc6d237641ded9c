#include "GammaBytes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Libraries::Basics::Images {

namespace {

/// The defining formula, for v in [0, 1]; a power that is not a number
/// (a gamma that is not) gives 0.
unsigned exactByte(double v, double inverseGamma)
{
    const double scaled = std::pow(v, inverseGamma) * 255.0;
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 255.0 ? 255u : static_cast<unsigned>(scaled);
}

/// Steps from the inverse of the formula to its exact threshold; a handful
/// suffice where the power is accurate to its last bits.
constexpr int maximumSteps = 64;

} // namespace

GammaBytes::GammaBytes(double exposure, double gamma)
    : m_exposure(exposure)
    , m_inverseGamma(1.0 / gamma)
{
    const double inverseGamma = m_inverseGamma;
    m_direct = !(gamma > 0.0) || !std::isfinite(gamma) || !std::isfinite(inverseGamma);
    if (m_direct)
        return;
    m_threshold[0] = 0.0;
    for (unsigned k = 1; k <= 255; ++k) {
        // Start at the inverse of the formula and step to the least double
        // the formula itself maps to k or more, so rounding in the power
        // cannot move a sample into a neighbouring byte.
        double t = std::pow(k / 255.0, gamma);
        if (!(t > 0.0) || !(t <= 1.0))
            t = t > 1.0 ? 1.0 : std::numeric_limits<double>::denorm_min();
        int steps = 0;
        while (t < 1.0 && exactByte(t, inverseGamma) < k && ++steps < maximumSteps)
            t = std::nextafter(t, 2.0);
        while (t > 0.0 && exactByte(std::nextafter(t, 0.0), inverseGamma) >= k
            && ++steps < maximumSteps)
            t = std::nextafter(t, 0.0);
        if (steps >= maximumSteps) {
            m_direct = true;
            return;
        }
        m_threshold[k] = std::max(t, m_threshold[k - 1]);
    }
    m_threshold[256] = std::numeric_limits<double>::infinity();
    for (unsigned i = 0; i < cells; ++i)
        m_start[i] = static_cast<std::uint8_t>(exactByte(double(i) / cells, inverseGamma));
}

std::uint8_t GammaBytes::directByte(double v) const
{
    return static_cast<std::uint8_t>(exactByte(v, m_inverseGamma));
}

} // namespace Libraries::Basics::Images
