/*
 * Integrates a GGX lobe numerically for one view direction, one F0 and one pair of widths. The
 * entry points build a Lobe from the options, walk the directions of RingQuadrature, form the half
 * vector with the view and sum shadowing times distribution. Both factors leave out constant
 * terms, which normaliser puts back in one division after the loop, so the kernels and normaliser
 * have to change together. The albedo functions apply Fresnel inside the sum, while scale and bias
 * split it into two sums that split collects in one pass. Nothing is kept between calls.
 */
#include <miravel/fitting/LobeIntegration.h>
#include <miravel/fitting/RingQuadrature.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::fitting {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double floatMin = 1.17549435e-38;
constexpr double floatEpsilon = 1.1920929e-7;
// Half vectors this close to the normal see the peak of the distribution.
constexpr double peak = 0.99999988;
// The floor under F0 of the normalised Fresnel form.
constexpr float f0Floor = 1e-8f;

double dotOfArrays(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/// The lobe's squared widths, its area term and the roughness the
/// Kulla-Conty term reads.
struct Lobe {
    double ax2, ay2;
    double area;
    double alpha;
    bool anisotropic;

    Lobe(const LobeOptions& options, LobeWidths widths)
        : anisotropic(options.anisotropicForm)
    {
        const float x2 = widths.alphaX * widths.alphaX;
        const float y2 = widths.alphaY * widths.alphaY;
        ax2 = x2;
        ay2 = anisotropic ? y2 : x2;
        // Without the anisotropic form alphaY is ignored and the area term is alphaX squared, the
        // same number as ax2.
        area = anisotropic ? double(widths.alphaX * widths.alphaY) : ax2;
        alpha = anisotropic ? double(std::sqrt(widths.alphaX * widths.alphaY))
                            : double(std::sqrt(x2));
    }

    /// alpha^2 seen along X: the projected width, or 0 along the normal.
    double projected(const double* x) const
    {
        if (!anisotropic)
            return ax2;
        // Weights the two squared widths by the azimuth of x. With x = (0.6, 0, 0.8), s is 0.36
        // and the result is exactly ax2. The threshold on s avoids 0 / 0 along the normal.
        const double s = x[0] * x[0] + x[1] * x[1];
        return s > floatEpsilon ? (x[0] * x[0] * ax2 + x[1] * x[1] * ay2) / s : 0.0;
    }

    /// pi A D, the distribution without its normalisation.
    double distribution(const double* h) const
    {
        const double hz2 = h[2] * h[2];
        // This exit also covers a lobe of zero width, for which the quotient below would be 0 / 0
        // at the normal. Away from the peak, ax2 = 0.25 and hz2 = 0.5 give d = 0.25 / 0.625 = 0.4
        // and a result of 0.16.
        if (hz2 >= peak)
            return 1.0;
        if (!anisotropic) {
            const double d = ax2 / (hz2 * ax2 + (1.0 - hz2));
            return d * d;
        }
        // The usual sum hx^2 / ax2 + hy^2 / ay2 + hz^2 is multiplied through by the smaller
        // squared width, so a zero width is never a divisor. For ax2 = 0.04 and ay2 = 0.16, m is
        // 0.04, ex stays 1 and ey becomes 0.25.
        const double m = std::min(ax2, ay2);
        double ex = 1.0;
        double ey = 1.0;
        if (ax2 < ay2)
            ey = ax2 / ay2;
        else if (ax2 > ay2)
            ex = ay2 / ax2;
        const double d = m / (h[0] * h[0] * ex + h[1] * h[1] * ey + hz2 * m);
        return d * d;
    }

    /// G1 / 2 of the light.
    double halfSmith(const double* l) const
    {
        const double a2 = projected(l);
        // With no projected width the formula tends to c / (c + c), so one half is returned
        // directly, which also avoids 0 / 0 at the horizon.
        if (a2 <= floatMin || (anisotropic && l[0] * l[0] + l[1] * l[1] <= floatEpsilon))
            return 0.5;
        const double c = l[2];
        return c / (c + std::sqrt(c * c * (1.0 - a2) + a2));
    }

    /// The separable normaliser of the view.
    double smithDenominator(const double* v) const
    {
        // Along the normal c is 1 and the root is 1, hence 2.
        if (anisotropic && v[0] * v[0] + v[1] * v[1] <= floatEpsilon)
            return 2.0;
        const double a2 = projected(v);
        const double c = v[2];
        return c + std::sqrt(c * c * (1.0 - a2) + a2);
    }

    // Height-correlated Smith shadowing for both directions together, symmetric in l and v. Each
    // root is sqrt(1 + a2 tan^2), so x[2] = 0.5 gives tau = 3 and, with a2 = 0.25, a root of about
    // 1.32. Zero width leaves early because 0 times an infinite tau would be NaN; the max absorbs
    // cosines rounded slightly above 1.
    double heightCorrelated(const double* l, const double* v) const
    {
        const auto root = [this](const double* x) {
            const double a2 = projected(x);
            if (a2 <= floatMin)
                return 1.0;
            const double tau = std::max(0.0, 1.0 / (x[2] * x[2]) - 1.0);
            return std::sqrt(1.0 + a2 * tau);
        };
        return 2.0 / (root(l) + root(v));
    }
};

/// The half vector of l and v; the normal when l + v vanishes.
void halfVector(const double* l, const double* v, double* h)
{
    double sum[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const double length2 = dotOfArrays(sum, sum);
    // The negated comparison sends a NaN length to the normal as well.
    if (!(length2 > 0.0)) {
        h[0] = h[1] = 0.0;
        h[2] = 1.0;
        return;
    }
    const double length = std::sqrt(length2);
    for (int i = 0; i < 3; ++i)
        h[i] = sum[i] / length;
}

double pow5(double x)
{
    const double x2 = x * x;
    return x2 * x2 * x;
}

/// Plain or normalised Schlick Fresnel at the Schlick weight fc.
double fresnel(double fc, float f0, bool normalized)
{
    // The clamp comes before the division, so the normalised form may exceed 1: f0 = 0.04 and fc =
    // 0.5 give 0.52, then 13.
    const double f = std::clamp(double(f0) + (1.0 - double(f0)) * fc, 0.0, 1.0);
    return normalized ? f / double(std::max(f0, f0Floor)) : f;
}

// Collects the factors the kernels omit. The cosine of the light has already cancelled against the
// BRDF denominator. The height-correlated form keeps 4 v[2], while the separable form folds the
// view's shadowing into smithDenominator.
double normaliser(const LobeOptions& options, const Lobe& lobe, const double* v)
{
    return options.heightCorrelated ? 4.0 * pi * lobe.area * v[2]
                                    : pi * lobe.area * lobe.smithDenominator(v);
}

/// The sums of the scale and bias kernels.
struct Split {
    // scale and bias are raw sums still to be divided by normaliser; multiple is already a
    // finished integral.
    double scale, bias, multiple, normaliser;
};
// Schlick's f0 + (1 - f0) fc equals f0 (1 - fc) + fc, so the albedo is f0 times the scale plus the
// bias. That keeps f0 out of the first two sums; here f0 and t act on the multiple scattering term
// alone.
Split split(
    const LobeOptions& options, double step, const double* v, float f0, LobeWidths widths, float t)
{
    const Lobe lobe(options, widths);
    Split sums { 0.0, 0.0, 0.0, normaliser(options, lobe, v) };
    RingQuadrature(step).forEachSample([&](const double* l, double w) {
        double h[3];
        halfVector(l, v, h);
        const double fc = pow5(1.0 - dotOfArrays(v, h));
        const double shadow
            = options.heightCorrelated ? lobe.heightCorrelated(l, v) : lobe.halfSmith(l);
        const double gd = shadow * lobe.distribution(h);
        sums.scale += w * (1.0 - fc) * gd;
        sums.bias += w * fc * gd;
        // The term is a complete BRDF value with its own 1 / pi, so it needs the light cosine here
        // and no normaliser later.
        if (options.multipleScattering)
            sums.multiple
                += w * kullaContyMultipleScattering(l[2], v[2], lobe.alpha, f0, double(t)) * l[2];
    });
    return sums;
}

} // namespace

// Spreads the energy that single scattering loses over all directions. Polynomials in alpha and
// the cosine approximate the average albedo and the missing part e for each direction; the product
// of the two e values over pi k gives a lobe symmetric in light and view. At alpha = 0 the average
// is 1, k is 0 and the result is 0.
double kullaContyMultipleScattering(
    double cosLight, double cosView, double alpha, double f0, double t)
{
    const double average = std::min(
        1.0, (((2.2268 - 0.83397 * alpha) * alpha - 1.8695) * alpha - 0.113) * alpha + 1.0);
    const double k = 1.0 - average;
    if (k < 1e-5)
        return 0.0;
    const double a = 1.4594 * alpha;
    const double b = ((0.73343 * alpha - 2.6175) * alpha + 2.772) * alpha - 0.20277;
    const auto e = [&](double mu) {
        const double q = (((4.51786 * mu - 13.70343) * mu + 15.8884) * mu - 9.11369) * mu + 3.09507;
        return std::clamp(q * a * mu * b, 0.0, 1.0);
    };
    const double product = e(cosView) * e(cosLight);
    if (product < 1e-5)
        return 0.0;
    const double lobe = product / (pi * k);
    // Average Schlick Fresnel, scaled by t and capped at 1: f0 = 0.04 with t = 1 gives about
    // 0.086. The next test keeps the series denominator away from zero.
    const double fAverage = std::min(1.0, (0.952381 * f0 + 0.047619) * t);
    if (1.0 - fAverage * k < 1e-5)
        return 0.0;
    return fAverage * fAverage * (1.0 - k) / (1.0 - fAverage * k) * lobe;
}

// Dividing by the larger of plain and normaliser stops a coarse quadrature from creating energy.
// With plain = 1.05, normaliser = 1 and withFresnel = 0.042 the result is 0.04, the mean Fresnel
// over the lobe. An empty or NaN plain sum returns 0.
float integrateLobeAlbedo(
    const LobeOptions& options, double step, const double* v, float f0, LobeWidths widths)
{
    const Lobe lobe(options, widths);
    double withFresnel = 0.0;
    double plain = 0.0;
    RingQuadrature(step).forEachSample([&](const double* l, double w) {
        double h[3];
        halfVector(l, v, h);
        const double shadow
            = options.heightCorrelated ? lobe.heightCorrelated(l, v) : lobe.halfSmith(l);
        const double gd = w * shadow * lobe.distribution(h);
        withFresnel += gd * fresnel(pow5(1.0 - dotOfArrays(v, h)), f0, options.normalizedFresnel);
        plain += gd;
    });
    if (!(plain > 0.0))
        return 0.0f;
    return float(withFresnel / std::max(plain, normaliser(options, lobe, v)));
}

// Evaluates the lobe for a view on the horizon along X and fades it in with the real view. The
// view v enters through the ramp alone, and the separable Smith terms are used whatever
// options.heightCorrelated says.
float integrateGrazingLobeAlbedo(
    const LobeOptions& options, double step, const double* v, float f0, LobeWidths widths)
{
    const Lobe lobe(options, widths);
    // A lobe without width has no grazing ramp to divide by.
    if (!(lobe.area > 0.0) || !(widths.alphaX > 0.0f))
        return 0.0f;
    const double v75[3] = { std::sin(75.0 * pi / 180.0), 0.0, std::cos(75.0 * pi / 180.0) };
    const double horizon[3] = { 1.0, 0.0, 0.0 };
    const double g = 1.0 / lobe.smithDenominator(v);
    const double g75 = 1.0 / lobe.smithDenominator(v75);
    const double g90 = 1.0 / double(widths.alphaX);
    if (g90 == g75)
        return 0.0f;
    // Linear in g: 0 at g75 and g90 at g90. For alphaX = 1, g75 is about 0.794 and g90 is 1, so g
    // = 0.9 gives about 0.51. Values of g on the far side of g75 are clamped to 0.
    const double ramp = std::max(0.0, (g - g75) * g90 / (g90 - g75));
    double sum = 0.0;
    RingQuadrature(step).forEachSample([&](const double* l, double w) {
        double h[3];
        halfVector(l, horizon, h);
        sum += w * fresnel(pow5(1.0 - dotOfArrays(horizon, h)), f0, options.normalizedFresnel)
            * lobe.distribution(h) * lobe.halfSmith(l);
    });
    return float(ramp * sum / (pi * lobe.area));
}

// scale + bias is the lobe sum without Fresnel, so the max keeps the two single scattering shares
// at 1 or less in total. A normaliser of 2 with sums 1.9 and 0.3 divides by 2.2 and yields about
// 0.864 and 0.136.
float integrateLobeScale(const LobeOptions& options, double step, const double* v, float f0,
    LobeWidths widths, float fresnelAverageScale)
{
    const Split sums = split(options, step, v, f0, widths, fresnelAverageScale);
    const double denominator = std::max(sums.normaliser, sums.scale + sums.bias);
    return denominator > 0.0 ? float(sums.scale / denominator) : 0.0f;
}

// Multiple scattering is added to the bias after the division, because it already carries its
// Fresnel factor and must not be multiplied by f0 again. Asking for both scale and bias runs the
// quadrature twice.
float integrateLobeBias(const LobeOptions& options, double step, const double* v, float f0,
    LobeWidths widths, float fresnelAverageScale)
{
    const Split sums = split(options, step, v, f0, widths, fresnelAverageScale);
    const double denominator = std::max(sums.normaliser, sums.scale + sums.bias);
    const double single = denominator > 0.0 ? sums.bias / denominator : 0.0;
    return float(single + sums.multiple);
}

} // namespace MIRAVEL::fitting
