/*
 * Converts XYZ to and from the CIE Lab, LCh, Luv and u'v' spaces, DIN99, IPT and plain luminance.
 * The spaces that are relative to a white keep its XYZ from construction and divide by it on the
 * way in and multiply on the way out; the others work on XYZ as given. The Lab family goes through
 * the shared Lab helpers, and DIN99 is a further step on top of the Lab class. The Luv and u'v'
 * classes share the chromaticity helpers, which agree on how black is represented.
 */
#include <kelvane/Core/Common/ColorTransform/CIEColorSpaces.h>

#include "Core/Common/ColorTransform/TripleMath.h"

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/ColorTriple.h>

#include <cmath>

namespace kelvane {

namespace {

using triplemath::signedPower;

// DIN99 rotates the a, b plane by 16 degrees.
constexpr double cos16 = 0.96126169593;
constexpr double sin16 = 0.27563735581;

/// CIE L* of a relative luminance, as CIELAB computes it.
double lightnessOf(double relativeY)
{
    // L* depends on Y alone, so X and Z just need some value; equal ones describe a neutral
    // colour.
    const double relative[3] = { relativeY, relativeY, relativeY };
    double lab[3];
    xyzRelativeToLab(relative, lab);
    return lab[0];
}

/// The relative luminance of an L*, as CIELAB's inverse computes it.
double relativeLuminanceOf(double lightness)
{
    // With a = b = 0 the colour is neutral, and its Y is the middle element.
    const double lab[3] = { lightness, 0.0, 0.0 };
    double relative[3];
    labToXyzRelative(lab, relative);
    return relative[1];
}

/// u', v' of an XYZ. Black (X + 15 Y + 3 Z = 0) has no chromaticity of
/// its own: it gets 0, 0 and the answer false.
bool chromaticityOf(const double* xyz, double& u, double& v)
{
    const double d = xyz[0] + 15.0 * xyz[1] + 3.0 * xyz[2];
    if (d == 0.0) {
        u = v = 0.0;
        return false;
    }
    u = 4.0 * xyz[0] / d;
    v = 9.0 * xyz[1] / d;
    return true;
}

/// XYZ of a luminance and its u', v'; a luminance of 0 is black,
/// whatever the chromaticity.
void xyzOf(double y, double u, double v, double* out)
{
    // This test also keeps the divisions by v below from seeing the v = 0 that chromaticityOf
    // gives black, so black survives a round trip.
    if (y == 0.0) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    // XYZ = 1, 1, 1 has d = 19, u = 4/19 and v = 9/19; here 9u / 4v = 1 and (12 - 3u - 20v) / 4v =
    // (36/19) / (36/19) = 1 bring X and Z back.
    out[0] = 9.0 * u * y / (4.0 * v);
    out[1] = y;
    out[2] = (12.0 - 3.0 * u - 20.0 * v) * y / (4.0 * v);
}

} // namespace

// Copies the white once, so later changes to the descriptor do not reach the conversions.
cColorSpaceWithWhite::cColorSpaceWithWhite(const ColorSpaceStruct& descriptor)
{
    const auto white = descriptor.getWhitePoint();
    m_xn = white[0];
    m_yn = white[1];
    m_zn = white[2];
}

// --- CIELAB and LCh -----------------------------------------------------------

cColorSpaceLab::cColorSpaceLab(const ColorSpaceStruct& descriptor)
    : cColorSpaceWithWhite(descriptor)
{
}

void cColorSpaceLab::fromXYZ(const double* in, double* out) const
{
    const double relative[3] = { in[0] / m_xn, in[1] / m_yn, in[2] / m_zn };
    xyzRelativeToLab(relative, out);
}

void cColorSpaceLab::toXYZ(const double* in, double* out) const
{
    // The helper returns values relative to the white, so each is scaled by its own white
    // component; negative results pass through.
    labToXyzRelative(in, out);
    out[0] *= m_xn;
    out[1] *= m_yn;
    out[2] *= m_zn;
}

cColorSpaceLch::cColorSpaceLch(const ColorSpaceStruct& descriptor)
    : cColorSpaceWithWhite(descriptor)
{
}

void cColorSpaceLch::fromXYZ(const double* in, double* out) const
{
    const double relative[3] = { in[0] / m_xn, in[1] / m_yn, in[2] / m_zn };
    xyzRelativeToLab(relative, out);
    // Converts in place, which relies on labToLch accepting one array as both input and output.
    labToLch(out, out);
}

void cColorSpaceLch::toXYZ(const double* in, double* out) const
{
    double lab[3];
    lchToLab(in, lab);
    labToXyzRelative(lab, out);
    const double white[3] = { m_xn, m_yn, m_zn };
    // Out-of-range LCh values can lead to negative components; they are cut to 0 here, whereas
    // cColorSpaceLab::toXYZ keeps them.
    for (int i = 0; i < 3; ++i)
        out[i] = (out[i] < 0.0 ? 0.0 : out[i]) * white[i];
}

// --- DIN99 ----------------------------------------------------------------------

cColorSpaceLab99::cColorSpaceLab99(const ColorSpaceStruct& descriptor)
    : cColorSpaceLab(descriptor)
{
}

void cColorSpaceLab99::fromXYZ(const double* in, double* out) const
{
    double lab[3];
    // The class name is needed: an unqualified call would pick this same method and recurse
    // without end.
    cColorSpaceLab::fromXYZ(in, lab);
    const double e = lab[1] * cos16 + lab[2] * sin16;
    // The rotated second axis is shortened to 0.7 of its length before the radius is taken, so
    // toXYZ must undo this before it rotates back.
    const double f = 0.7 * (lab[2] * cos16 - lab[1] * sin16);
    const double g = std::sqrt(e * e + f * f);
    // L* = 100 gives 105.51 * ln(2.58), which is about 100, so the ends of the scale stay in
    // place.
    out[0] = 105.51 * std::log(1.0 + 0.0158 * lab[0]);
    if (g == 0.0) {
        // A neutral colour: no direction in the a, b plane, no chroma.
        out[1] = out[2] = 0.0;
        return;
    }
    // Compresses the radius and keeps its direction: g = 20 gives ln(1.9) / 0.045, about 14.26,
    // while a small g stays nearly unchanged.
    const double chroma99 = std::log(1.0 + 0.045 * g) / 0.045;
    out[1] = chroma99 * e / g;
    out[2] = chroma99 * f / g;
}

void cColorSpaceLab99::toXYZ(const double* in, double* out) const
{
    // A neutral colour needs no special case here: atan2(0, 0) is 0 and the radius is 0, so e and
    // f come out as 0.
    const double h = std::atan2(in[2], in[1]);
    const double chroma99 = std::sqrt(in[1] * in[1] + in[2] * in[2]);
    const double g = (std::exp(0.045 * chroma99) - 1.0) / 0.045;
    const double e = g * std::cos(h);
    // The division by 0.7 belongs to the rotated axis, so it comes before the rotation by +16
    // degrees below.
    const double f = g * std::sin(h) / 0.7;
    const double lab[3] = {
        (std::exp(in[0] / 105.51) - 1.0) / 0.0158,
        e * cos16 - f * sin16,
        e * sin16 + f * cos16,
    };
    cColorSpaceLab::toXYZ(lab, out);
}

// --- CIELUV and the u'v' spaces ------------------------------------------------

cColorSpaceLuv::cColorSpaceLuv(const ColorSpaceStruct& descriptor)
    : cColorSpaceWithWhite(descriptor)
{
    // The white's own u', v', by the formula of chromaticityOf, so that a colour with the white's
    // chromaticity gets u* = v* = 0.
    const double d = m_xn + 15.0 * m_yn + 3.0 * m_zn;
    m_un = 4.0 * m_xn / d;
    m_vn = 9.0 * m_yn / d;
}

void cColorSpaceLuv::fromXYZ(const double* in, double* out) const
{
    double u;
    double v;
    const bool chromatic = chromaticityOf(in, u, v);
    const double lightness = lightnessOf(in[1] / m_yn);
    out[0] = lightness;
    // Black has the placeholder chromaticity 0, 0; the flag keeps it from being measured against
    // the white.
    out[1] = chromatic ? 13.0 * lightness * (u - m_un) : 0.0;
    out[2] = chromatic ? 13.0 * lightness * (v - m_vn) : 0.0;
}

void cColorSpaceLuv::toXYZ(const double* in, double* out) const
{
    const double lightness = in[0];
    // Must come before the divisions by lightness below.
    if (lightness == 0.0) {
        out[0] = out[1] = out[2] = 0.0; // black, whatever u and v say
        return;
    }
    const double y = m_yn * relativeLuminanceOf(lightness);
    const double u = in[1] / (13.0 * lightness) + m_un;
    const double v = in[2] / (13.0 * lightness) + m_vn;
    xyzOf(y, u, v, out);
}

void cColorSpaceYupvp::fromXYZ(const double* in, double* out) const
{
    double u;
    double v;
    // The answer can be ignored, because the 0, 0 written for black is stored as it is and xyzOf
    // goes by the luminance alone.
    chromaticityOf(in, u, v);
    out[0] = in[1];
    out[1] = u;
    out[2] = v;
}

void cColorSpaceYupvp::toXYZ(const double* in, double* out) const
{
    xyzOf(in[0], in[1], in[2], out);
}

cColorSpaceLupvp::cColorSpaceLupvp(const ColorSpaceStruct& descriptor)
    : cColorSpaceWithWhite(descriptor)
{
}

void cColorSpaceLupvp::fromXYZ(const double* in, double* out) const
{
    double u;
    double v;
    chromaticityOf(in, u, v);
    // Y is taken relative to the white for L*, but u' and v' are stored without subtracting the
    // white's, unlike in cColorSpaceLuv.
    out[0] = lightnessOf(in[1] / m_yn);
    out[1] = u;
    out[2] = v;
}

void cColorSpaceLupvp::toXYZ(const double* in, double* out) const
{
    xyzOf(m_yn * relativeLuminanceOf(in[0]), in[1], in[2], out);
}

// --- IPT and luminance -----------------------------------------------------------

void cColorSpaceIPT::fromXYZ(const double* in, double* out) const
{
    const double x = in[0];
    const double y = in[1];
    const double z = in[2];
    // A row can turn negative for strongly coloured input, for example the second one with Y and Z
    // near 0, where plain pow would give NaN.
    const double l = signedPower(0.4002 * x + 0.7075 * y - 0.0807 * z, 0.43);
    const double m = signedPower(-0.2280 * x + 1.1500 * y + 0.0612 * z, 0.43);
    const double s = signedPower(0.9184 * z, 0.43);
    out[0] = 100.0 * (0.4 * l + 0.4 * m + 0.2 * s);
    // The factors sum to 0 (4.455 - 4.851 + 0.396), as do those of the next line, so equal
    // responses give no colour. The minus sign is matched by the signs of p in toXYZ; change both
    // together.
    out[1] = -100.0 * (4.455 * l - 4.851 * m + 0.396 * s);
    out[2] = 100.0 * (0.8056 * l + 0.3572 * m - 1.1628 * s);
}

void cColorSpaceIPT::toXYZ(const double* in, double* out) const
{
    constexpr double inverseExponent = 2.3255813953488373; // 1 / 0.43
    const double i = in[0];
    const double p = in[1];
    const double t = in[2];
    const double l = signedPower(0.01 * (1.0041 * i - 0.0971 * p + 0.2058 * t), inverseExponent);
    const double m = signedPower(0.01 * (1.0027 * i + 0.1142 * p + 0.1336 * t), inverseExponent);
    const double s = signedPower(0.01 * (0.9864 * i - 0.0342 * p - 0.6787 * t), inverseExponent);
    out[0] = 1.8502 * l - 1.1383 * m + 0.2384 * s;
    out[1] = 0.3668 * l + 0.6439 * m - 0.0107 * s;
    out[2] = 1.0889 * s;
}

void cColorSpaceLux::fromXYZ(const double* in, double* out) const
{
    out[0] = in[1];
}

void cColorSpaceLux::toXYZ(const double* in, double* out) const
{
    const double luminance = in[0];
    // Only Y is kept by fromXYZ, so the way back yields equal components: 0.95, 1, 1.09 becomes 1
    // and returns as 1, 1, 1.
    out[0] = out[1] = out[2] = luminance;
}

} // namespace kelvane
