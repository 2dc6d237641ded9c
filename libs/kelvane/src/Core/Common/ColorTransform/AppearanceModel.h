#pragma once

// The parts CIECAM02 and CIECAM97s share: the luminance-level adaptation,
// the background induction and the opponent dimensions of post-adaptation
// cone responses.

#include "Core/Common/Assorted/AngleUnits.h"

#include <cmath>

namespace kelvane::appearancemodel {

using angleunits::pi;

/// FL of an adapting luminance LA (cd/m2).
inline double luminanceAdaptation(double la)
{
    const double k = 1.0 / (5.0 * la + 1.0);
    const double k4 = k * k * k * k;
    return 0.2 * k4 * (5.0 * la) + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * la);
}

/// Nbb = Ncb of the background factor n = Yb / Yw.
inline double backgroundInduction(double n)
{
    return 0.725 * std::pow(1.0 / n, 0.2);
}

/// The red-green and yellow-blue dimensions and the hue angle in degrees,
/// [0, 360), of post-adaptation responses.
struct Opponent {
    double a;
    double b;
    double h;
};

inline Opponent opponentOf(double r, double g, double b)
{
    Opponent o { r - 12.0 * g / 11.0 + b / 11.0, (r + g - 2.0 * b) / 9.0, 0.0 };
    o.h = std::atan2(o.b, o.a) * 180.0 / pi;
    if (o.h < 0.0)
        o.h += 360.0;
    return o;
}

} // namespace kelvane::appearancemodel
