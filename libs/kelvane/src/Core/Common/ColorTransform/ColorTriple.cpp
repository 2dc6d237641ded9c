/*
 * Converts single colour triples between white-relative XYZ, Lab and LCh, with hue in degrees, and
 * supplies a comparison for sorting doubles. LCh reaches XYZ by way of Lab. Each conversion reads
 * an input value before its slot is overwritten, so in and out may be the same array.
 */
#include <kelvane/Core/Common/ColorTransform/ColorTriple.h>

#include "Core/Common/Assorted/AngleUnits.h"

#include <cmath>

namespace kelvane {

namespace {

constexpr double sixteenOver116 = 0.13793103448275862;
using angleunits::degreesPerRadian;
using angleunits::pi;

double labCompress(double t)
{
    // The two branches meet at the threshold, where both give about 0.2069, the limit labExpand
    // uses for the way back. At t = 0 the line gives 16/116, which makes the lightness exactly 0
    // up to rounding.
    return t > 0.008856 ? std::cbrt(t) : 7.7867 * t + sixteenOver116;
}

double labExpand(double t)
{
    return t > 0.2069 ? t * t * t : (t - sixteenOver116) / 7.7867;
}

/// The hue in [0, 360): a C caller may pass any angle, and the quadrant
/// rule below only holds for one turn.
double wrapHue(double h)
{
    double wrapped = std::fmod(h, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    // -1e-20 + 360 rounds to 360 itself.
    return wrapped >= 360.0 ? 0.0 : wrapped;
}

} // namespace

void xyzRelativeToLab(const double* in, double* out)
{
    const double fx = labCompress(in[0]);
    const double fy = labCompress(in[1]);
    const double fz = labCompress(in[2]);
    out[0] = 116.0 * fy - 16.0;
    out[1] = 500.0 * (fx - fy);
    out[2] = 200.0 * (fy - fz);
}

void labToXyzRelative(const double* in, double* out)
{
    const double fy = (in[0] + 16.0) / 116.0;
    const double fx = fy + in[1] / 500.0;
    const double fz = fy - in[2] / 200.0;
    out[0] = labExpand(fx);
    out[1] = labExpand(fy);
    out[2] = labExpand(fz);
}

void labToLch(const double* in, double* out)
{
    const double a = in[1];
    const double b = in[2];
    double h = std::atan2(b, a);
    // atan2 returns -pi to pi, so negative angles move up one turn: -90 degrees becomes 270.
    if (h < 0.0)
        h += 2.0 * pi;
    out[0] = in[0];
    out[1] = std::sqrt(a * a + b * b);
    out[2] = h * degreesPerRadian;
}

void lchToLab(const double* in, double* out)
{
    const double lightness = in[0];
    const double chroma = in[1];
    const double h = wrapHue(in[2]);
    double a;
    double b;
    // The tangent has its poles at 90 and 270, so these hues are set directly.
    if (h == 90.0) {
        a = 0.0;
        b = chroma;
    } else if (h == 270.0) {
        a = 0.0;
        b = -chroma;
    } else {
        // For chroma 10 and hue 120, t is -1.732, giving magnitudes 5 and 8.66 and the result a =
        // -5, b = 8.66.
        const double t = std::tan(h / degreesPerRadian);
        const double aMagnitude = std::fabs(chroma / std::sqrt(t * t + 1.0));
        const double bMagnitude = std::fabs(t * aMagnitude);
        // The quadrant gives the signs; a negative chroma is taken by size.
        a = (h < 90.0 || h >= 270.0) ? aMagnitude : -aMagnitude;
        b = h < 180.0 ? bMagnitude : -bMagnitude;
    }
    out[0] = lightness;
    out[1] = a;
    out[2] = b;
}

int compareDescending(const void* a, const void* b)
{
    const double first = *static_cast<const double*>(a);
    const double second = *static_cast<const double*>(b);
    if (first == second)
        return 0;
    // Subtracting instead would lose small differences: 0.3 becomes 0 as an int.
    return first < second ? 1 : -1;
}

} // namespace kelvane
