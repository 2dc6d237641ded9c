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

double postAdapted(double v, double fl)
{
    if (v < 0.0)
        return 1.0;
    const double x = std::pow(fl * v / 100.0, 0.73);
    return 40.0 * x / (x + 2.0) + 1.0;
}

double unadapted(double v, double fl)
{
    const double ratio = v >= 1.0 ? (2.0 * v - 2.0) / (41.0 - v) : (2.0 - 2.0 * v) / (39.0 - v);
    return (100.0 / fl) * std::pow(ratio, 1.0 / 0.73);
}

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
    : mScale(descriptor.mEmissive ? 1.0 : 100.0)
    , mCSurround(descriptor.mC)
    , mNc(descriptor.mNc)
{
    const auto whitePoint = descriptor.getWhitePoint();
    const double yw = whitePoint[1] * mScale;
    const double la = descriptor.mLa;
    const double f = descriptor.mF;
    mD = f - f / (1.0 + 2.0 * std::pow(la, 0.25) + la * la / 300.0);
    mFL = appearancemodel::luminanceAdaptation(la);
    mN = descriptor.mYb / yw;
    mNbb = appearancemodel::backgroundInduction(mN);
    mZ = 1.0 + descriptor.mFLL * std::sqrt(mN);

    const double normalised[3]
        = { whitePoint[0] / whitePoint[1], 1.0, whitePoint[2] / whitePoint[1] };
    triplemath::apply(bradford, normalised, mWhiteCone);
    mP = std::pow(mWhiteCone[2], 0.0834);
    const double blue = signedPower(mWhiteCone[2], mP);
    const double adapted[3] = {
        (mD / mWhiteCone[0] + 1.0 - mD) * mWhiteCone[0] * yw,
        (mD / mWhiteCone[1] + 1.0 - mD) * mWhiteCone[1] * yw,
        (mD / std::pow(mWhiteCone[2], mP) + 1.0 - mD) * blue * yw,
    };
    double xyz[3];
    triplemath::apply(bradfordInverse, adapted, xyz);
    double response[3];
    triplemath::apply(hpe, xyz, response);
    mAw = (2.0 * postAdapted(response[0], mFL) + postAdapted(response[1], mFL)
              + postAdapted(response[2], mFL) / 20.0 - 2.05)
        * mNbb;
}

void cColorSpaceCIECAM97s::fromXYZ(const double* in, double* out) const
{
    const double y = in[1] * mScale;
    const double normalised[3] = { in[0] / in[1], 1.0, in[2] / in[1] };
    double cone[3];
    triplemath::apply(bradford, normalised, cone);
    const double adapted[3] = {
        (mD / mWhiteCone[0] + 1.0 - mD) * cone[0] * y,
        (mD / mWhiteCone[1] + 1.0 - mD) * cone[1] * y,
        (mD / std::pow(mWhiteCone[2], mP) + 1.0 - mD) * signedPower(cone[2], mP) * y,
    };
    double xyz[3];
    triplemath::apply(bradfordInverse, adapted, xyz);
    double response[3];
    triplemath::apply(hpe, xyz, response);
    const double r = postAdapted(response[0], mFL);
    const double g = postAdapted(response[1], mFL);
    const double b = postAdapted(response[2], mFL);

    const auto [a, bb, h] = appearancemodel::opponentOf(r, g, b);
    const double achromatic = (2.0 * r + g + b / 20.0 - 2.05) * mNbb;
    const double J = 100.0 * std::pow(achromatic / mAw, mCSurround * mZ);
    const double s = 50.0 * std::sqrt(a * a + bb * bb) * 100.0 * eccentricity(h) * (10.0 / 13.0)
        * mNc * mNbb / (r + g + 1.05 * b);
    out[0] = J;
    out[1]
        = 2.44 * std::pow(s, 0.69) * std::pow(J / 100.0, 0.67 * mN) * (1.64 - std::pow(0.29, mN));
    out[2] = h;
}

void cColorSpaceCIECAM97s::toXYZ(const double* in, double* out) const
{
    const double J = in[0];
    const double C = in[1];
    const double h = in[2];
    const double base = mAw * std::pow(J / 100.0, 1.0 / (mCSurround * mZ)) / mNbb + 2.05;
    const double e = eccentricity(h);
    const double s = std::pow(
        C / (2.44 * std::pow(J / 100.0, 0.67 * mN) * (1.64 - std::pow(0.29, mN))), 1.0 / 0.69);
    const double hr = h * pi / 180.0;
    const double tanH = std::tan(hr);
    const double secant = std::copysign(std::sqrt(1.0 + tanH * tanH), std::cos(hr));
    const double a = s * base
        / (secant * (50000.0 / 13.0) * e * mNc * mNbb + s * (11.0 / 23.0 + (108.0 / 23.0) * tanH));
    const double b = a * tanH;
    const double response[3] = {
        unadapted((20.0 / 61.0) * base + (451.0 / 1403.0) * a + (288.0 / 1403.0) * b, mFL),
        unadapted((20.0 / 61.0) * base - (891.0 / 1403.0) * a - (261.0 / 1403.0) * b, mFL),
        unadapted((20.0 / 61.0) * base - (220.0 / 1403.0) * a - (6300.0 / 1403.0) * b, mFL),
    };
    double xyz[3];
    triplemath::apply(hpeInverse, response, xyz);
    double adapted[3];
    triplemath::apply(bradford, xyz, adapted);
    const double y = bradfordInverse[1][0] * adapted[0] + bradfordInverse[1][1] * adapted[1]
        + bradfordInverse[1][2] * adapted[2];
    const double blueAdaptation = mD / std::pow(mWhiteCone[2], mP) + 1.0 - mD;
    const double cone[3] = {
        adapted[0] / y / (mD / mWhiteCone[0] + 1.0 - mD) * y,
        adapted[1] / y / (mD / mWhiteCone[1] + 1.0 - mD) * y,
        signedPower(adapted[2] / y / blueAdaptation, 1.0 / mP) * y,
    };
    triplemath::apply(bradfordInverse, cone, out);
    for (int i = 0; i < 3; ++i)
        out[i] /= mScale;
}

} // namespace kelvane
