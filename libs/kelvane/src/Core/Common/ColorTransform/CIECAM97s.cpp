/*
 * Converts XYZ to lightness J, chroma C and hue angle h and back, under a given white and viewing
 * conditions. The constructor derives the shared state once: the degree of adaptation, the blue
 * exponent, the background terms and the white's achromatic response. Both conversions read that
 * state without changing it. fromXYZ adapts the colour to the white, compresses the responses and
 * derives J, C and h from them; toXYZ undoes those steps in reverse order.
 */
#include <kelvane/Core/Common/ColorTransform/CIECAM97s.h>

#include "Core/Common/ColorTransform/AppearanceModel.h"
#include "Core/Common/ColorTransform/TripleMath.h"

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>

#include <cmath>

namespace kelvane {

namespace {

using appearancemodel::pi;
using triplemath::Matrix3;
using triplemath::signedPower;

constexpr Matrix3 bradford = {
    { 0.8951, 0.2664, -0.1614 },
    { -0.7502, 1.7135, 0.0367 },
    { 0.0389, -0.0685, 1.0296 },
};
constexpr Matrix3 bradfordInverse = {
    { 0.987, -0.1471, 0.16 },
    { 0.4323, 0.5184, 0.0493 },
    { -0.0085, 0.04, 0.9685 },
};
constexpr Matrix3 hpe = {
    { 0.38971, 0.68898, -0.07868 },
    { -0.22981, 1.1834, 0.04641 },
    { 0.0, 0.0, 1.0 },
};
constexpr Matrix3 hpeInverse = {
    { 1.910197, -1.112124, 0.201908 },
    { 0.370950, 0.629054, -0.000008 },
    { 0.0, 0.0, 1.0 },
};

// Compresses a response into the range from 1 towards 41. Negative input is cut to 1, the value
// for v = 0, because pow of a negative base with exponent 0.73 would be NaN.
double cam97sPostAdapted(double v, double fl)
{
    if (v < 0.0)
        return 1.0;
    const double x = std::pow(fl * v / 100.0, 0.73);
    return 40.0 * x / (x + 2.0) + 1.0;
}

double cam97sUnadapted(double v, double fl)
{
    // For v from 1 to below 41 this solves v = 40x / (x + 2) + 1 for x: v = 21 gives 40 / 20 = 2,
    // and x = 2 gives 80 / 4 + 1 = 21.
    const double ratio = v >= 1.0 ? (2.0 * v - 2.0) / (41.0 - v) : (2.0 - 2.0 * v) / (39.0 - v);
    return (100.0 / fl) * std::pow(ratio, 1.0 / 0.73);
}

// Piecewise linear in the hue angle in degrees, 0 to 360. Neighbouring pieces meet at 0.8 (20.14),
// 0.7 (90), 1.0 (164.25) and 1.2 (237.53), and both ends give 0.856, so chroma has no jump; a
// changed number needs its neighbour changed too.
double eccentricity(double h)
{
    if (h < 20.14)
        return 0.856 - 0.056 * h / 20.14;
    if (h < 90.0)
        return 0.7 + 0.1 * (90.0 - h) / 69.86;
    if (h < 164.25)
        return 1.0 - 0.3 * (164.25 - h) / 74.25;
    if (h < 237.53)
        return 1.2 - 0.2 * (237.53 - h) / 73.28;
    return 0.856 + 0.344 * (360.0 - h) / 122.47;
}

} // namespace

cColorSpaceCIECAM97s::cColorSpaceCIECAM97s(const ColorSpaceStruct& descriptor)
    : m_scale(descriptor.m_emissive ? 1.0 : 100.0)
    , m_cSurround(descriptor.m_c)
    , m_nc(descriptor.m_nc)
{
    const auto whitePoint = descriptor.getWhitePoint();
    const double yw = whitePoint[1] * m_scale;
    const double la = descriptor.m_la;
    const double f = descriptor.m_f;
    // With la = 0 the divisor is 1 and m_d is 0, so nothing is adapted; as la grows, m_d
    // approaches f.
    m_d = f - f / (1.0 + 2.0 * std::pow(la, 0.25) + la * la / 300.0);
    m_fl = appearancemodel::luminanceAdaptation(la);
    // yb must be on the scale of the scaled white: yb = 20 with a white Y of 1 and m_scale = 100
    // gives 0.2.
    m_n = descriptor.m_yb / yw;
    m_nbb = appearancemodel::backgroundInduction(m_n);
    m_z = 1.0 + descriptor.m_fll * std::sqrt(m_n);

    const double normalised[3]
        = { whitePoint[0] / whitePoint[1], 1.0, whitePoint[2] / whitePoint[1] };
    triplemath::apply(bradford, normalised, m_whiteCone);
    m_p = std::pow(m_whiteCone[2], 0.0834);
    const double blue = signedPower(m_whiteCone[2], m_p);
    const double adapted[3] = {
        (m_d / m_whiteCone[0] + 1.0 - m_d) * m_whiteCone[0] * yw,
        (m_d / m_whiteCone[1] + 1.0 - m_d) * m_whiteCone[1] * yw,
        (m_d / std::pow(m_whiteCone[2], m_p) + 1.0 - m_d) * blue * yw,
    };
    double xyz[3];
    triplemath::apply(bradfordInverse, adapted, xyz);
    double response[3];
    triplemath::apply(hpe, xyz, response);
    // The white goes through the same steps as a colour in fromXYZ, so there the ratio to m_aw is
    // 1 and the white gets J = 100. The two formulas must change together.
    m_aw = (2.0 * cam97sPostAdapted(response[0], m_fl) + cam97sPostAdapted(response[1], m_fl)
               + cam97sPostAdapted(response[2], m_fl) / 20.0 - 2.05)
        * m_nbb;
}

void cColorSpaceCIECAM97s::fromXYZ(const double* in, double* out) const
{
    const double y = in[1] * m_scale;
    // Y is divided out before the blue power, which is not proportional to its input, and
    // multiplied back afterwards.
    const double normalised[3] = { in[0] / in[1], 1.0, in[2] / in[1] };
    double cone[3];
    triplemath::apply(bradford, normalised, cone);
    // The blue cone value can be negative, where plain pow would give NaN: X = Y with Z = 0 gives
    // 0.0389 - 0.0685 = -0.0296.
    const double adapted[3] = {
        (m_d / m_whiteCone[0] + 1.0 - m_d) * cone[0] * y,
        (m_d / m_whiteCone[1] + 1.0 - m_d) * cone[1] * y,
        (m_d / std::pow(m_whiteCone[2], m_p) + 1.0 - m_d) * signedPower(cone[2], m_p) * y,
    };
    double xyz[3];
    triplemath::apply(bradfordInverse, adapted, xyz);
    double response[3];
    triplemath::apply(hpe, xyz, response);
    const double r = cam97sPostAdapted(response[0], m_fl);
    const double g = cam97sPostAdapted(response[1], m_fl);
    const double b = cam97sPostAdapted(response[2], m_fl);

    const auto [a, bb, h] = appearancemodel::opponentOf(r, g, b);
    const double achromatic = (2.0 * r + g + b / 20.0 - 2.05) * m_nbb;
    const double J = 100.0 * std::pow(achromatic / m_aw, m_cSurround * m_z);
    const double s = 50.0 * std::sqrt(a * a + bb * bb) * 100.0 * eccentricity(h) * (10.0 / 13.0)
        * m_nc * m_nbb / (r + g + 1.05 * b);
    out[0] = J;
    out[1]
        = 2.44 * std::pow(s, 0.69) * std::pow(J / 100.0, 0.67 * m_n) * (1.64 - std::pow(0.29, m_n));
    out[2] = h;
}

void cColorSpaceCIECAM97s::toXYZ(const double* in, double* out) const
{
    const double J = in[0];
    const double C = in[1];
    const double h = in[2];
    // Recovers the sum 2r + g + b / 20 of the compressed responses by undoing the J formula.
    const double base = m_aw * std::pow(J / 100.0, 1.0 / (m_cSurround * m_z)) / m_nbb + 2.05;
    const double e = eccentricity(h);
    const double s = std::pow(
        C / (2.44 * std::pow(J / 100.0, 0.67 * m_n) * (1.64 - std::pow(0.29, m_n))), 1.0 / 0.69);
    const double hr = h * pi / 180.0;
    const double tanH = std::tan(hr);
    // This is 1 / cos(h). The root alone loses the sign, so copysign restores it: at h = 180 the
    // tangent is 0 and the secant must be -1.
    const double secant = std::copysign(std::sqrt(1.0 + tanH * tanH), std::cos(hr));
    const double a = s * base
        / (secant * (50000.0 / 13.0) * e * m_nc * m_nbb
            + s * (11.0 / 23.0 + (108.0 / 23.0) * tanH));
    const double b = a * tanH;
    // Solves the sum and the two opponent equations for r, g and b. With a = b = 0 each is base *
    // 20 / 61, and 2 + 1 + 1 / 20 = 61 / 20 parts add up to base again.
    const double response[3] = {
        cam97sUnadapted((20.0 / 61.0) * base + (451.0 / 1403.0) * a + (288.0 / 1403.0) * b, m_fl),
        cam97sUnadapted((20.0 / 61.0) * base - (891.0 / 1403.0) * a - (261.0 / 1403.0) * b, m_fl),
        cam97sUnadapted((20.0 / 61.0) * base - (220.0 / 1403.0) * a - (6300.0 / 1403.0) * b, m_fl),
    };
    double xyz[3];
    triplemath::apply(hpeInverse, response, xyz);
    double adapted[3];
    triplemath::apply(bradford, xyz, adapted);
    const double y = bradfordInverse[1][0] * adapted[0] + bradfordInverse[1][1] * adapted[1]
        + bradfordInverse[1][2] * adapted[2];
    const double blueAdaptation = m_d / std::pow(m_whiteCone[2], m_p) + 1.0 - m_d;
    // y cancels in the first two channels; the blue one needs it because its power was taken of a
    // normalised value.
    const double cone[3] = {
        adapted[0] / y / (m_d / m_whiteCone[0] + 1.0 - m_d) * y,
        adapted[1] / y / (m_d / m_whiteCone[1] + 1.0 - m_d) * y,
        signedPower(adapted[2] / y / blueAdaptation, 1.0 / m_p) * y,
    };
    triplemath::apply(bradfordInverse, cone, out);
    for (int i = 0; i < 3; ++i)
        out[i] /= m_scale;
}

} // namespace kelvane
