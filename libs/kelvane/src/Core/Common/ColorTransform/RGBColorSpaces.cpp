/*
 * Converts RGB triples to XYZ and back with fixed 3 x 3 matrices. The Adobe and sRGB classes hold
 * encoded channels from 0 to 255, undo the transfer curve before the matrix and apply it again
 * after the inverse matrix. The linear classes use the matrix alone, and the XYZ class merely
 * copies.
 */
#include <kelvane/Core/Common/ColorTransform/RGBColorSpaces.h>

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

using Matrix = double[9];

// Matrices are stored row by row. The two directions are separately rounded constants, so a round
// trip comes close to the input but is not exact.
constexpr Matrix adobeToXYZ
    = { 0.57667, 0.18556, 0.18823, 0.29734, 0.62736, 0.07529, 0.02703, 0.07069, 0.99134 };
constexpr Matrix adobeFromXYZ
    = { 2.04159, -0.56501, -0.34473, -0.96924, 1.87597, 0.04156, 0.01344, -0.11836, 1.01517 };
// The rows sum to 0.9505, 1.0 and 1.089, the XYZ of full white with Y scaled to 1.
constexpr Matrix srgbToXYZ
    = { 0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505 };
constexpr Matrix srgbFromXYZ
    = { 3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570 };
constexpr Matrix rimmToXYZ = { 0.7977, 0.1352, 0.0313, 0.2880, 0.7119, 0.0001, 0, 0, 0.8249 };
constexpr Matrix rimmFromXYZ = { 1.3460, -0.2556, -0.0511, -0.5446, 1.5082, 0.0205, 0, 0, 1.2123 };

constexpr double adobeGamma = 2.19921875; // 563/256
constexpr double adobeInverseGamma = 0.4547069271758437;

void apply(const Matrix& m, const double* in, double* out)
{
    // Reading the inputs into locals first allows out to be the same array as in.
    const double a = in[0], b = in[1], c = in[2];
    for (int r = 0; r < 3; ++r)
        out[r] = m[3 * r] * a + m[3 * r + 1] * b + m[3 * r + 2] * c;
}

double srgbDecode(double encoded)
{
    // An encoded 10 is 0.0392 and takes the linear branch, giving about 0.00304; 11 is 0.0431 and
    // takes the power branch.
    const double c = encoded / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double srgbEncode(double linear)
{
    // Colours outside the gamut are clipped here. A linear 0.5 encodes to about 187.5, since the
    // result is not rounded to whole steps.
    const double v = std::clamp(linear, 0.0, 1.0);
    const double c = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return 255.0 * c;
}

} // namespace

void cColorSpaceAdobeRGB::toXYZ(const double* in, double* out) const
{
    double linear[3];
    for (int i = 0; i < 3; ++i)
        linear[i] = std::pow(in[i] / 255.0, adobeGamma);
    apply(adobeToXYZ, linear, out);
}

void cColorSpaceAdobeRGB::fromXYZ(const double* in, double* out) const
{
    apply(adobeFromXYZ, in, out);
    // Clamping has to come before the power, because a negative base with a fractional exponent
    // gives NaN.
    for (int i = 0; i < 3; ++i)
        out[i] = 255.0 * std::pow(std::clamp(out[i], 0.0, 1.0), adobeInverseGamma);
}

void cColorSpaceSRGB::toXYZ(const double* in, double* out) const
{
    const double linear[3] = { srgbDecode(in[0]), srgbDecode(in[1]), srgbDecode(in[2]) };
    apply(srgbToXYZ, linear, out);
}

void cColorSpaceSRGB::fromXYZ(const double* in, double* out) const
{
    apply(srgbFromXYZ, in, out);
    for (int i = 0; i < 3; ++i)
        out[i] = srgbEncode(out[i]);
}

void cColorSpaceLinearSRGB::toXYZ(const double* in, double* out) const
{
    apply(srgbToXYZ, in, out);
}

void cColorSpaceLinearSRGB::fromXYZ(const double* in, double* out) const
{
    // Nothing is clamped, so out-of-gamut colours keep their negative or large components and can
    // still be converted back.
    apply(srgbFromXYZ, in, out);
}

void cColorSpaceLinearRIMM::toXYZ(const double* in, double* out) const
{
    apply(rimmToXYZ, in, out);
}

void cColorSpaceLinearRIMM::fromXYZ(const double* in, double* out) const
{
    apply(rimmFromXYZ, in, out);
}

void cColorSpaceXYZ::toXYZ(const double* in, double* out) const
{
    std::copy_n(in, 3, out);
}

void cColorSpaceXYZ::fromXYZ(const double* in, double* out) const
{
    std::copy_n(in, 3, out);
}

} // namespace kelvane
