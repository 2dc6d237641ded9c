/*
 * Converts between XYZ and the CIECAM02 correlates. The base class derives the viewing-condition
 * constants once in its constructor; forwardModel and inverseModel then use them for each colour.
 * The derived steps choose which correlates are exchanged, as polar or rectangular values, or
 * remap the lightness by a spline or a power. Whatever form they take, they reduce their input to
 * J, C and h before calling inverseModel, so each fromXYZ change needs its counterpart in toXYZ.
 */
#include <kelvane/Core/Common/ColorTransform/CIECAM02.h>

#include "Core/Common/ColorTransform/AppearanceModel.h"
#include "Core/Common/ColorTransform/TripleMath.h"

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/ColorTriple.h>
#include <kelvane/Core/Common/Interpolate/CubicSpline.h>
#include <kelvane/Core/Common/Interpolate/LinearInterpolate.h>

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

using appearancemodel::pi;
using triplemath::Matrix3;

constexpr Matrix3 cat02 = {
    { 0.7328, 0.4296, -0.1624 },
    { -0.7036, 1.6975, 0.0061 },
    { 0.0030, 0.0136, 0.9834 },
};
// Rounded to six decimals, so a round trip through both matrices comes back close to its start but
// not bit for bit.
constexpr Matrix3 cat02Inverse = {
    { 1.096124, -0.278869, 0.182745 },
    { 0.454369, 0.473533, 0.072098 },
    { -0.009628, -0.005698, 1.015326 },
};
// Hunt-Pointer-Estevez after the inverse CAT02, and its inverse.
constexpr Matrix3 adaptedToHpe = {
    { 0.740979, 0.218025, 0.0410058 },
    { 0.285353, 0.624201, 0.0904454 },
    { -0.009628, -0.005698, 1.01533 },
};
constexpr Matrix3 hpeToAdapted = {
    { 1.55915, -0.544722, -0.0144452 },
    { -0.714327, 1.85031, -0.135977 },
    { 0.0107761, 0.0052185, 0.984005 },
};

constexpr double eccentricityScale = 961.5384615384615; // 50000/13 / 4
constexpr double naturalEnd = 1e30;

double toRadians(double degrees)
{
    return degrees * pi / 180.0;
}

double cam02PostAdapted(double v, double fl)
{
    // The power works on the magnitude, since a negative base would give NaN; the sign returns in
    // the last line. With fl = 1, v = 100 gives x = 1 and a result of about 14.32, and v = 0 gives
    // 0.1.
    const double x = std::pow(fl * std::fabs(v) / 100.0, 0.42);
    const double response = 400.0 * x / (x + 27.13);
    return v >= 0.0 ? response + 0.1 : 0.1 - response;
}

double cam02Unadapted(double v, double fl)
{
    // Undoes cam02PostAdapted: the 0.1 offset goes first, then the compression. The distance must
    // stay below 400, the limit of the forward response, or the base of the power turns negative.
    const double d = std::fabs(v - 0.1);
    const double magnitude = (100.0 / fl) * std::pow(27.13 * d / (400.0 - d), 1.0 / 0.42);
    return v <= 0.1 ? -magnitude : magnitude;
}

/// The hue term of the chroma: (50000/13) Nc Ncb et with et the
/// eccentricity (cos(h + 2) + 3.8) / 4.
double eccentricityTerm(double hDegrees, double nc, double ncb)
{
    // The cosine term never falls below 2.8, so the result keeps the sign of nc * ncb. The
    // division by 4 is already part of the scale.
    return eccentricityScale * nc * ncb * (std::cos(toRadians(hDegrees) + 2.0) + 3.8);
}

} // namespace

// Precomputes what depends only on the viewing conditions. The white runs through the same steps
// as a sample in forwardModel, so a change to one must be made in the other.
cColorSpaceCIECAM02::cColorSpaceCIECAM02(const ColorSpaceStruct& descriptor)
    : m_scale(descriptor.m_emissive ? 1.0 : 100.0)
    , m_cSurround(descriptor.m_c)
    , m_nc(descriptor.m_nc)
{
    const auto whitePoint = descriptor.getWhitePoint();
    const double white[3]
        = { whitePoint[0] * m_scale, whitePoint[1] * m_scale, whitePoint[2] * m_scale };
    const double la = descriptor.m_la;
    m_fl = appearancemodel::luminanceAdaptation(la);
    // The background is divided by the scaled white: a background of 20 under a white of Y = 1
    // that is not emissive gives 20 / 100 = 0.2.
    m_n = descriptor.m_yb / white[1];
    m_nbb = appearancemodel::backgroundInduction(m_n);
    m_z = 1.48 + std::sqrt(m_n);
    // Degree of adaptation: about 0.824 of m_f at la = 0, rising towards m_f for bright
    // surroundings.
    const double d = descriptor.m_f * (1.0 - (1.0 / 3.6) * std::exp((-la - 42.0) / 92.0));

    double cone[3];
    triplemath::apply(cat02, white, cone);
    double adapted[3];
    for (int i = 0; i < 3; ++i) {
        // With d = 1 each channel of the white is brought to the white's Y, and with d = 0 the
        // factor is 1 and nothing adapts.
        m_adaptation[i] = white[1] * d / cone[i] + 1.0 - d;
        adapted[i] = m_adaptation[i] * cone[i];
    }
    double hpe[3];
    triplemath::apply(adaptedToHpe, adapted, hpe);
    const double r = cam02PostAdapted(hpe[0], m_fl);
    const double g = cam02PostAdapted(hpe[1], m_fl);
    const double b = cam02PostAdapted(hpe[2], m_fl);
    // The 0.305 removes the 0.1 offsets of the three responses, 0.1 * (2 + 1 + 0.05), so that
    // black has an achromatic response of zero.
    m_aw = (2.0 * r + g + 0.05 * b - 0.305) * m_nbb;
}

Cam02Correlates cColorSpaceCIECAM02::forwardModel(const double* xyz) const
{
    double scaled[3];
    // Negative components are raised to zero, so such colours do not come back unchanged from
    // inverseModel.
    for (int i = 0; i < 3; ++i)
        scaled[i] = std::max(xyz[i] * m_scale, 0.0);
    double cone[3];
    triplemath::apply(cat02, scaled, cone);
    for (int i = 0; i < 3; ++i)
        cone[i] *= m_adaptation[i];
    double hpe[3];
    triplemath::apply(adaptedToHpe, cone, hpe);
    const double r = cam02PostAdapted(hpe[0], m_fl);
    const double g = cam02PostAdapted(hpe[1], m_fl);
    const double b = cam02PostAdapted(hpe[2], m_fl);

    const auto [a, bb, h] = appearancemodel::opponentOf(r, g, b);
    const double achromatic = (2.0 * r + g + 0.05 * b - 0.305) * m_nbb;
    // The white itself has a ratio of 1 and so J = 100. The lower bound keeps a slightly negative
    // response from making the power NaN.
    const double J = 100.0 * std::pow(std::max(achromatic, 0.0) / m_aw, m_cSurround * m_z);
    // A grey has a = b = 0, which makes t and with it the chroma zero.
    const double t
        = eccentricityTerm(h, m_nc, m_nbb) * std::sqrt(a * a + bb * bb) / (r + g + 1.05 * b);
    const double C
        = std::pow(t, 0.9) * std::sqrt(J / 100.0) * std::pow(1.64 - std::pow(0.29, m_n), 0.73);
    const double M = C * std::pow(m_fl, 0.25);
    const double Q = brightnessOf(J);
    return { J, C, h, M, 100.0 * std::sqrt(M / Q), Q };
}

void cColorSpaceCIECAM02::inverseModel(double J, double C, double h, double* xyz) const
{
    // Zero lightness would divide by zero; t = 0 selects the neutral path below instead.
    const double t = J > 0.0
        ? std::pow(
            C / (std::pow(1.64 - std::pow(0.29, m_n), 0.73) * std::sqrt(J / 100.0)), 1.0 / 0.9)
        : 0.0;
    const double achromatic = m_aw * std::pow(J / 100.0, 1.0 / (m_cSurround * m_z));
    // Undoes the achromatic formula of forwardModel, so p2 is 2r + g + 0.05b of the responses
    // being sought.
    const double p2 = achromatic / m_nbb + 0.305;
    // The weight of the blue response in the denominator of t in forwardModel; the two must agree.
    const double p3 = 1.05;
    double a = 0.0;
    double b = 0.0;
    if (t != 0.0) {
        // Rearranged from the forward formula, this is (r + g + 1.05b) divided by the length of
        // (a, b).
        const double p1 = eccentricityTerm(h, m_nc, m_nbb) / t;
        const double hr = toRadians(h);
        const double sinH = std::sin(hr);
        const double cosH = std::cos(hr);
        // Divides by the larger of sine and cosine, which is at least about 0.707. At a hue of 90
        // degrees the cosine is practically zero and only this branch is usable.
        if (std::fabs(sinH) >= std::fabs(cosH)) {
            b = p2 * (2.0 + p3) * (460.0 / 1403.0)
                / (p1 / sinH + (2.0 + p3) * (220.0 / 1403.0) * (cosH / sinH) - 27.0 / 1403.0
                    + p3 * (6300.0 / 1403.0));
            a = b * cosH / sinH;
        } else {
            a = p2 * (2.0 + p3) * (460.0 / 1403.0)
                / (p1 / cosH + (2.0 + p3) * (220.0 / 1403.0)
                    - (27.0 / 1403.0 - p3 * (6300.0 / 1403.0)) * (sinH / cosH));
            b = a * sinH / cosH;
        }
    }
    // Solves for the three responses from p2, a and b. For J = 0, p2 is 0.305 and each response is
    // 460 * 0.305 / 1403 = 0.1, which unadapts to zero.
    const double responses[3] = {
        cam02Unadapted((460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, m_fl),
        cam02Unadapted((460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0, m_fl),
        cam02Unadapted((460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0, m_fl),
    };
    double cone[3];
    triplemath::apply(hpeToAdapted, responses, cone);
    // The steps of forwardModel are undone in reverse order, so the adaptation has to go before
    // the cone matrix is inverted.
    for (int i = 0; i < 3; ++i)
        cone[i] /= m_adaptation[i];
    triplemath::apply(cat02Inverse, cone, xyz);
    for (int i = 0; i < 3; ++i)
        xyz[i] /= m_scale;
}

double cColorSpaceCIECAM02::brightnessOf(double J) const
{
    return (4.0 / m_cSurround) * std::sqrt(J / 100.0) * (m_aw + 4.0) * std::pow(m_fl, 0.25);
}

double cColorSpaceCIECAM02::lightnessOf(double Q) const
{
    // Inverse of brightnessOf; the ratio is squared because brightness grows with the square root
    // of J.
    const double ratio = Q / ((4.0 / m_cSurround) * (m_aw + 4.0) * std::pow(m_fl, 0.25));
    return 100.0 * ratio * ratio;
}

// --- the correlate steps -----------------------------------------------------------

cColorSpaceCIECAM02Correlates::cColorSpaceCIECAM02Correlates(
    const ColorSpaceStruct& descriptor, Cam02Lightness lightness, Cam02Chroma chroma, Cam02Hue hue)
    : cColorSpaceCIECAM02(descriptor)
    , m_lightness(lightness)
    , m_chroma(chroma)
    , m_hue(hue)
{
}

void cColorSpaceCIECAM02Correlates::fromXYZ(const double* in, double* out) const
{
    const Cam02Correlates correlates = forwardModel(in);
    // Built apart from `out`, since the rectangular form still needs all three polar values at
    // once.
    const double polar[3] = {
        m_lightness == Cam02Lightness::J ? correlates.J : correlates.Q,
        m_chroma == Cam02Chroma::C ? correlates.C
                                   : (m_chroma == Cam02Chroma::M ? correlates.M : correlates.s),
        correlates.h,
    };
    if (m_hue == Cam02Hue::Rectangular)
        lchToLab(polar, out);
    else
        std::copy_n(polar, 3, out);
}

void cColorSpaceCIECAM02Correlates::toXYZ(const double* in, double* out) const
{
    double polar[3];
    if (m_hue == Cam02Hue::Rectangular)
        labToLch(in, polar);
    else
        std::copy_n(in, 3, polar);
    // Lightness comes first, because turning a saturation into chroma needs the brightness of this
    // J.
    const double J = m_lightness == Cam02Lightness::J ? polar[0] : lightnessOf(polar[0]);
    const double fl4 = std::pow(getFL(), 0.25);
    double C = polar[1];
    if (m_chroma == Cam02Chroma::M) {
        C = polar[1] / fl4;
    } else if (m_chroma == Cam02Chroma::s) {
        const double saturation = polar[1] / 100.0;
        // From s = 100 * sqrt(M / Q) follows M = (s / 100)^2 * Q, and dividing by fl4 gives C. A
        // saturation of 50 means M is a quarter of Q.
        C = saturation * saturation * brightnessOf(J) / fl4;
    }
    inverseModel(J, C, polar[2], out);
}

// --- lightness remapped by the brightness table ----------------------------------

cColorSpaceCIECAM02_JChab_BrightessModify::cColorSpaceCIECAM02_JChab_BrightessModify(
    const ColorSpaceStruct& descriptor)
    : cColorSpaceCIECAM02(descriptor)
{
    // The arrays hold 8 entries, whatever the count says.
    const int entries
        = std::min(descriptor.m_brightnessCount, ColorSpaceStruct::maxBrightnessEntries);
    // The factor is looked up once, at the descriptor's adapting luminance, and holds for the life
    // of this step.
    linearInterpolate(descriptor.m_brightnessLa, descriptor.m_brightnessFactor, nullptr, entries,
        descriptor.m_la, &m_factor);
    const double k = m_factor;
    const double forwardX[3] = { 0.0, 50.0, 100.0 };
    // Black and white stay fixed and only the middle moves: a factor of 0.9 sends 50 to 45.
    const double forwardY[3] = { 0.0, 50.0 * k, 100.0 };
    std::copy_n(forwardX, 3, m_forwardX);
    std::copy_n(forwardY, 3, m_forwardY);
    // The reverse table is the forward one with its axes swapped. Being a spline of its own, it is
    // sure to undo the forward curve only at the three knots.
    std::copy_n(forwardY, 3, m_reverseX);
    std::copy_n(forwardX, 3, m_reverseY);
    splineSecondDerivatives(m_forwardX, m_forwardY, 3, naturalEnd, naturalEnd, m_forwardSecond);
    splineSecondDerivatives(m_reverseX, m_reverseY, 3, naturalEnd, naturalEnd, m_reverseSecond);
}

void cColorSpaceCIECAM02_JChab_BrightessModify::fromXYZ(const double* in, double* out) const
{
    const Cam02Correlates correlates = forwardModel(in);
    const double polar[3] = { correlates.J, correlates.C, correlates.h };
    lchToLab(polar, out);
    // Must follow lchToLab, which writes all of `out`; only the lightness is replaced, while a and
    // b keep the unmodified chroma. With a factor of 0.9, J = 45 comes out as 50.
    splineEvaluate(m_reverseX, m_reverseY, m_reverseSecond, 3, correlates.J, &out[0]);
}

void cColorSpaceCIECAM02_JChab_BrightessModify::toXYZ(const double* in, double* out) const
{
    double J;
    // Maps the lightness back before the inverse model: with a factor of 0.9, 50 becomes 45 again.
    splineEvaluate(m_forwardX, m_forwardY, m_forwardSecond, 3, in[0], &J);
    double polar[3];
    labToLch(in, polar);
    inverseModel(J, polar[1], polar[2], out);
}

// --- lightness raised to a power ---------------------------------------------------

cColorSpaceCIECAM02_JChab_BrightessModify_Gamma::cColorSpaceCIECAM02_JChab_BrightessModify_Gamma(
    const ColorSpaceStruct& descriptor)
    : cColorSpaceCIECAM02(descriptor)
    , m_gamma(descriptor.m_gamma)
{
}

void cColorSpaceCIECAM02_JChab_BrightessModify_Gamma::fromXYZ(const double* in, double* out) const
{
    const Cam02Correlates correlates = forwardModel(in);
    // The power works on J as a fraction of 100, so 0 and 100 stay fixed for a positive gamma. J =
    // 25 with a gamma of 0.5 becomes 50.
    const double lightness = 100.0 * std::pow(correlates.J / 100.0, m_gamma);
    const double saturation = correlates.s / 100.0;
    // Chroma is computed anew from the original saturation and the brightness of the new
    // lightness, so the remapping keeps the saturation.
    const double chroma
        = saturation * saturation * brightnessOf(lightness) / std::pow(getFL(), 0.25);
    const double polar[3] = { lightness, chroma, correlates.h };
    lchToLab(polar, out);
}

void cColorSpaceCIECAM02_JChab_BrightessModify_Gamma::toXYZ(const double* in, double* out) const
{
    double polar[3];
    labToLch(in, polar);
    const double fl4 = std::pow(getFL(), 0.25);
    // Recovers the saturation with the brightness of the remapped lightness, the one fromXYZ used;
    // the brightness of J would give another value.
    const double saturation = std::sqrt(polar[1] * fl4 / brightnessOf(polar[0]));
    // The reciprocal power undoes fromXYZ: 50 with a gamma of 0.5 becomes 100 * 0.5^2 = 25.
    const double J = 100.0 * std::pow(polar[0] / 100.0, 1.0 / m_gamma);
    const double C = saturation * saturation * brightnessOf(J) / fl4;
    inverseModel(J, C, polar[2], out);
}

} // namespace kelvane
