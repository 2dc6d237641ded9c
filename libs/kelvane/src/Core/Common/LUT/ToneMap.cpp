/*
 * Compresses bright colours into a limited range while keeping their hue. The constructor samples
 * an input axis from 0 to the scale and an output curve that is the identity up to the knee and
 * flattens above it, then rescales the bent part so that it ends at 1. Applying the map turns XYZ
 * into linear Adobe RGB, sends the channels through the curve, puts the old hue back by way of HSV
 * and returns to XYZ. The curves are filled during construction and just read afterwards.
 */
#include <kelvane/Core/Common/LUT/ToneMap.h>

#include <kelvane/Core/Common/Assorted/Error.h>
#include <kelvane/Core/Common/Interpolate/LinearInterpolate.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kelvane {

namespace {

// Linear Adobe RGB (1998) relative to the PCS white, and back.
constexpr float kXYZToAdobe[3][3] = {
    { 1.9624274f, -0.6105343f, -0.3413404f },
    { -0.9787684f, 1.9161415f, 0.033454f },
    { 0.0286869f, -0.1406752f, 1.3487655f },
};
constexpr float kAdobeToXYZ[3][3] = {
    { 0.6097559f, 0.2052401f, 0.149224f },
    { 0.3111242f, 0.625656f, 0.0632197f },
    { 0.0194811f, 0.0608902f, 0.7448387f },
};

// `in` and `out` must be different arrays, since out[0] is written before in[0] is read for the
// next row. The local array in cToneMapHSV::apply keeps this true when its source and destination
// are the same.
void multiply(const float m[3][3], const float in[3], float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2];
}

struct Hsv {
    float hue;
    float saturation;
    float value;
};

Hsv toHsv(const float rgb[3])
{
    const float maximum = std::max({ rgb[0], rgb[1], rgb[2] });
    const float minimum = std::min({ rgb[0], rgb[1], rgb[2] });
    const float d = maximum - minimum;
    Hsv hsv { 0.0f, maximum == 0.0f ? 0.0f : d / maximum, maximum };
    // Greys and black leave here with hue 0, before the divisions by d, which is 0 for a grey.
    if (hsv.saturation == 0.0f)
        return hsv;
    // Red wins ties over green, green over blue.
    if (rgb[0] == maximum) {
        hsv.hue = (rgb[1] - rgb[2]) * 60.0f / d;
        // Red with more blue than green lands below 0: (1, 0, 0.5) gives -30, hence 330.
        if (hsv.hue < 0.0f)
            hsv.hue += 360.0f;
    } else if (rgb[1] == maximum) {
        hsv.hue = (rgb[2] - rgb[0]) * 60.0f / d + 120.0f;
    } else {
        hsv.hue = (rgb[0] - rgb[1]) * 60.0f / d + 240.0f;
    }
    return hsv;
}

void toRgb(const Hsv& hsv, float rgb[3])
{
    const float v = hsv.value;
    const float s = hsv.saturation;
    if (s == 0.0f) {
        rgb[0] = rgb[1] = rgb[2] = v;
        return;
    }
    float hue = hsv.hue;
    // A tiny negative hue plus 360 can round to exactly 360 in float, which is the same red as 0.
    if (hue >= 360.0f)
        hue -= 360.0f;
    const float sector = std::floor(hue / 60.0f);
    // Hue 330 with s = v = 1 gives sector 5 and f = 0.5, so p = 0 and q = 0.5, and the last row
    // returns (1, 0, 0.5).
    const float f = hue / 60.0f - sector;
    const float p = (1.0f - s) * v;
    const float q = (1.0f - f * s) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    const float table[6][3]
        = { { v, t, p }, { q, v, p }, { p, v, t }, { p, q, v }, { t, p, v }, { v, p, q } };
    const int i = std::clamp(static_cast<int>(sector), 0, 5);
    std::copy_n(table[i], 3, rgb);
}

/// The first index whose curve value exceeds the knee; the point count when
/// none does.
int kneeIndex(const cMatrixDC& curve, double knee)
{
    // The comparison is strict, so a point equal to the knee still counts as unbent, and index k -
    // 1 is the last point at or below the knee.
    for (int i = 0; i < curve.getNumItems(); ++i)
        if (curve.valueAt(i) > knee)
            return i;
    return curve.getNumItems();
}

/// exp(-x^shape), sampled at 20 points and interpolated linearly.
struct FallOff {
    static constexpr int points = 20;
    double t[points];
    double y[points];

    explicit FallOff(double shape)
    {
        for (int i = 0; i < points - 1; ++i)
            t[i] = 7.0 * i / 19.0;
        // The far last point, where y underflows to 0, lets the table cover large x without a
        // special case.
        t[points - 1] = 1e20;
        // y must be taken before t is overwritten: with the new t = old t^(1/shape), exp(-old t)
        // is exp(-t^shape).
        for (int i = 0; i < points; ++i) {
            y[i] = std::exp(-t[i]);
            t[i] = std::pow(t[i], 1.0 / shape);
        }
    }

    double operator()(double x) const
    {
        double value = 0.0;
        linearInterpolate(t, y, nullptr, points, x, &value);
        return value;
    }

    /// The point h where the mean of F over [0, h] falls to headroom / r.
    double rateFor(double headroom, double r) const
    {
        // `area` is the integral of F up to t[j]. Within a segment F is the line u x + c, so
        // setting the integral up to h equal to h * headroom / r gives a quadratic in h. The mean
        // of F keeps falling, so the first segment whose end reaches the target holds the root.
        double area = 0.0;
        for (int j = 0; j + 1 < points; ++j) {
            const double u = (y[j + 1] - y[j]) / (t[j + 1] - t[j]);
            const double c = y[j] - u * t[j];
            const double segment = (y[j] + y[j + 1]) / 2.0 * (t[j + 1] - t[j]);
            if (headroom >= (area + segment) * r / t[j + 1]) {
                const double b = 2.0 * c * r - 2.0 * headroom;
                const double constant = 2.0 * area * r - u * t[j] * t[j] * r - 2.0 * t[j] * c * r;
                return (2.0 * headroom - 2.0 * c * r - std::sqrt(b * b - 4.0 * u * r * constant))
                    / (2.0 * u * r);
            }
            area += segment;
        }
        return 1e20;
    }
};

} // namespace

cKV_ToneMap::~cKV_ToneMap() = default;

cKV_ToneMap_SimpleHSV::cKV_ToneMap_SimpleHSV(double kneeValue, double scaleValue, double shapeValue)
    : knee(kneeValue)
    , scale(scaleValue)
    , shape(shapeValue)
{
}

int cKV_ToneMap_SimpleHSV::toneMapType() const
{
    return 0;
}

cToneMapBase::~cToneMapBase() = default;

void cToneMapBase::apply(const float source[3], float destination[3]) const
{
    std::copy_n(source, 3, destination);
}

double cToneMapBase::scaleFactor() const
{
    return 1.0;
}

bool cToneMapHSV::validSettings(double knee, double scale, double shape)
{
    if (!std::isfinite(knee) || !std::isfinite(scale) || !std::isfinite(shape) || knee < 0.0
        || scale <= 0.0 || shape <= 0.0)
        return false;
    // The same samples as the constructor's, so both find the same k. With scale 4 and knee 5 no
    // point exceeds the knee, and the settings pass as an identity.
    cMatrixDC curve;
    curve.linspace(0.0, scale, curvePoints);
    const int k = kneeIndex(curve, knee);
    // A knee past the top leaves the identity; otherwise the curve needs
    // headroom above its value at the knee.
    return k == curvePoints || (k > 0 && curve.valueAt(k - 1) < 1.0);
}

cToneMapHSV::cToneMapHSV(double kneeValue, double scaleValue, double shapeValue)
    : scale(scaleValue)
{
    if (!validSettings(kneeValue, scaleValue, shapeValue))
        throw InvalidArgument("Invalid tone-map settings");
    curveInput.linspace(0.0, scale, curvePoints);
    curveOutput.linspace(0.0, scale, curvePoints);
    const int k = kneeIndex(curveOutput, kneeValue);
    if (k == curvePoints)
        return;
    // g is the height reached at the knee and r the input left above it. With scale 4 and a last
    // unbent point at 0.5, an input range of 3.5 has to fit into a headroom of 0.5.
    const double g = curveOutput.valueAt(k - 1);
    const double r = scale - curveInput.valueAt(k - 1);
    if (shapeValue == 1.0) {
        if (!bendExponential(k, g, r))
            return;
    } else {
        bendFallOff(k, g, r, shapeValue);
    }
    normalise(k);
}

bool cToneMapHSV::bendExponential(int k, double g, double r)
{
    const double L = std::log(1.01);
    const double e = 1.0 - g;
    const double w0 = -(r / e) * std::exp(-r / (L * e));
    // Lambert's W by Newton's method: w exp(w) = w0.
    double w = w0;
    for (int step = 0; step < 50; ++step)
        w -= (w * std::exp(w) - w0) / (w * std::exp(w) + std::exp(w));
    // Nothing has been written to the output curve yet, so giving up here leaves the identity, and
    // the constructor skips the normalising.
    if (std::isnan(w))
        return false;
    const double m = (w * e + r) / (L * e);
    const double start = curveInput.valueAt(k);
    for (int i = k; i < curvePoints; ++i) {
        // The output is a running sum of dx times a slope. The slope is 1 at x(k), so the bend
        // joins the straight part smoothly, and shrinks by powers of 1.01 from there.
        const double x = curveInput.valueAt(i);
        const double dx = x - curveInput.valueAt(i - 1);
        curveOutput.at(i) = curveOutput.valueAt(i - 1) + dx * std::pow(1.01, -(x - start) * m / r);
    }
    return true;
}

void cToneMapHSV::bendFallOff(int k, double g, double r, double shape)
{
    const FallOff fallOff(shape);
    // h is chosen so that the mean slope over r equals (1 - g) / r, which makes the bend rise by
    // about the headroom.
    const double h = fallOff.rateFor(1.0 - g, r);
    const double start = curveInput.valueAt(k);
    for (int i = k; i < curvePoints; ++i) {
        const double x = curveInput.valueAt(i);
        const double dx = x - curveInput.valueAt(i - 1);
        curveOutput.at(i) = curveOutput.valueAt(i - 1) + dx * fallOff((x - start) * h / r);
    }
}

void cToneMapHSV::normalise(int k)
{
    const double top = curveOutput.valueAt(curvePoints - 1);
    const double atKnee = curveOutput.valueAt(k - 1);
    // A curve that did not rise above the knee has nothing to stretch.
    if (!(top > atKnee))
        return;
    // The weight w runs from 0 at the knee to 1 at the top, so the knee stays put and the last
    // point becomes 1. With knee 0.5 and top 1.25, a value of 0.875 has w = 0.5 and becomes 0.875
    // * 0.9 = 0.7875. `top` is read beforehand because the loop overwrites that entry.
    for (int i = k; i < curvePoints; ++i) {
        const double w = (curveOutput.valueAt(i) - atKnee) / (top - atKnee);
        curveOutput.at(i) = curveOutput.valueAt(i) * (w / top + 1.0 - w);
    }
}

double cToneMapHSV::lookUp(double value) const
{
    // The input curve is evenly spaced, so the interval is guessed from the
    // value and corrected by a step at most: the same interval as bisection
    // finds (the last one at and beyond the top, the first one below 0), in
    // a fraction of the time a display table's 786,432 look-ups take.
    const double* x = curveInput.data();
    const double* y = curveOutput.data();
    constexpr int last = curvePoints - 1;
    int lo = 0;
    if (value >= x[last]) {
        lo = last - 1;
    } else if (value >= x[0]) {
        lo = std::min(static_cast<int>(value * (last / scale)), last - 1);
        while (lo > 0 && value < x[lo])
            --lo;
        while (lo + 1 < last && value >= x[lo + 1])
            ++lo;
    }
    const double width = x[lo + 1] - x[lo];
    if (width == 0.0)
        return 0.0;
    // t is not clamped: values below 0 or above the top continue the line of the first or last
    // interval.
    const double t = (value - x[lo]) / width;
    return (1.0 - t) * y[lo] + t * y[lo + 1];
}

void cToneMapHSV::apply(const float source[3], float destination[3]) const
{
    float rgb[3];
    multiply(kXYZToAdobe, source, rgb);
    const float hue = toHsv(rgb).hue;
    float mapped[3];
    // The curve's input axis ends at the scale, so a channel of 1 reads its top point.
    for (int c = 0; c < 3; ++c)
        mapped[c] = static_cast<float>(lookUp(static_cast<double>(rgb[c]) * scale));
    Hsv hsv = toHsv(mapped);
    // Mapping the channels one by one shifts the hue; the mapped saturation and value are kept and
    // only the hue is restored.
    hsv.hue = hue;
    toRgb(hsv, rgb);
    multiply(kAdobeToXYZ, rgb, destination);
}

// The profile LUT builder divides its matrix by this factor, which undoes the multiplication in
// apply.
double cToneMapHSV::scaleFactor() const
{
    return scale;
}

} // namespace kelvane
