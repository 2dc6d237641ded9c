/*
 * Replaces the costly lobe integrals by small records that are fitted over a range of widths and
 * read back by interpolation. The build functions choose the options, wrap an integrator as a
 * kernel and sample it at both ends and the middle of the range. Anisotropic records add two
 * fractions that place a pair of unequal widths, in either order, between the one-width values.
 * Evaluation takes the range as an argument, so it has to be the one the record was built with.
 */
#include <miravel/fitting/LobeIntegration.h>
#include <miravel/fitting/LobeTables.h>

#include <algorithm>
#include <cfloat>

namespace MIRAVEL::fitting {

namespace {

constexpr double degree = 0.017453292519943295;
constexpr double cos75 = 0.25881904510252074;

// The kernel at lo, hi and the middle of the range, one width.
template <typename Kernel>
void fitQuadratic(QuadraticLobeRecord& record, const LobeWidthRange& range, Kernel&& kernel)
{
    const float mid = (range.lo + range.hi) * 0.5f;
    record.valueLo = kernel(LobeWidths { range.lo, range.lo });
    record.valueHi = kernel(LobeWidths { range.hi, range.hi });
    const float valueMid = kernel(LobeWidths { mid, mid });
    // Chosen so that evaluateQuadraticRecord returns valueMid at the middle, where its quadratic
    // factor is -0.25. Ends 0.2 and 0.4 with a middle of 0.35 give -0.2, and 0.3 + 0.25 * 0.2 is
    // 0.35 again.
    record.curvature = -4.0f * (valueMid - (record.valueLo + record.valueHi) * 0.5f);
}

// Fits the one-width curve first, since the values at a and b are read from it, then measures
// where the pairs (a, b) and (b, a) fall between those two values. The lookup applies fractionAB
// to the pair with the smaller width first, so a should not exceed b.
template <typename OneWidth, typename TwoWidths>
void fitAnisotropic(AnisotropicLobeRecord& record, const LobeWidthRange& range, float a, float b,
    OneWidth&& oneWidth, TwoWidths&& twoWidths)
{
    fitQuadratic(record, range, oneWidth);
    // These halves stay in the record when the curve does not rise from a to b, because the
    // fractions then have no usable denominator.
    record.fractionAB = 0.5f;
    record.fractionBA = 0.5f;
    const float d = a == range.lo ? record.valueLo : evaluateQuadraticRecord(record, a, range);
    const float e = b == range.hi ? record.valueHi : evaluateQuadraticRecord(record, b, range);
    if (!(d < e))
        return;
    // Having d < e makes the clamp valid and keeps the fractions within 0 and 1. With d = 0.2, e =
    // 0.6 and h = 0.5, fractionAB is 0.75.
    const float h = std::clamp(twoWidths(LobeWidths { a, b }), d, e);
    const float l = std::clamp(twoWidths(LobeWidths { b, a }), d, e);
    record.fractionAB = (h - d) / (e - d);
    record.fractionBA = (l - d) / (e - d);
}

LobeOptions anisotropicOptions(bool separable)
{
    LobeOptions options;
    options.anisotropicForm = true;
    options.heightCorrelated = !separable;
    return options;
}

} // namespace

double lobeTableStep(const LobeWidthRange& range)
{
    return std::max(double(range.lo) / 0.15, 1.0) * degree;
}

// The grazing ramp starts at 75 degrees from the normal, so a view at or above that elevation
// needs no record. The epsilon keeps a cosine rounded around the limit from counting as grazing.
bool hasGrazingRecord(bool separable, const LobeWidthRange& range, double cosView)
{
    return separable && range.hi > 0.1f && cosView < cos75 - double(FLT_EPSILON);
}

float evaluateQuadraticRecord(
    const QuadraticLobeRecord& record, float alpha, const LobeWidthRange& range)
{
    const float width = range.hi - range.lo;
    // A range of no width would divide by zero; the middle is as good as either end there.
    const float c = width <= FLT_MIN ? 0.5f : (alpha - range.lo) / width;
    const float v = (1.0f - c) * record.valueLo + c * record.valueHi
        + ((c - 0.5f) * (c - 0.5f) - 0.25f) * record.curvature;
    // Limits the curve to its two end values, so an overshoot, or an alpha outside the range,
    // cannot leave them. Ends 0.2 and 0.4 with a fitted middle of 0.45 therefore return 0.4.
    return std::clamp(
        v, std::min(record.valueLo, record.valueHi), std::max(record.valueLo, record.valueHi));
}

// The first result belongs to the widths (p, q), the second to (q, p). The record knows just the
// smaller-first and larger-first cases, so the two are swapped when p > q. With vmin = 0.2, vmax =
// 0.6 and a fraction of 0.75 the value is 0.5.
std::pair<float, float> lookupAnisotropicRecord(
    const AnisotropicLobeRecord& record, float p, float q, const LobeWidthRange& range)
{
    const bool ordered = p <= q;
    const float wmin = std::min(p, q);
    const float wmax = std::max(p, q);
    const float vmin = evaluateQuadraticRecord(record, wmin, range);
    // When the smaller width is practically zero, vmax equals vmin and the fractions no longer
    // matter.
    const float vmax = wmin > FLT_EPSILON ? evaluateQuadraticRecord(record, wmax, range) : vmin;
    const float vAB = (1.0f - record.fractionAB) * vmin + record.fractionAB * vmax;
    const float vBA = (1.0f - record.fractionBA) * vmin + record.fractionBA * vmax;
    return ordered ? std::pair { vAB, vBA } : std::pair { vBA, vAB };
}

void buildIsotropicAlbedoEntry(IsotropicAlbedoEntry& entry, const double* view, float f0,
    const LobeWidthRange& range, bool separable, bool normalizedFresnel)
{
    const double step = lobeTableStep(range);
    LobeOptions options;
    options.heightCorrelated = !separable;
    options.normalizedFresnel = normalizedFresnel;
    fitQuadratic(entry.albedo, range,
        [&](LobeWidths w) { return integrateLobeAlbedo(options, step, view, f0, w); });
    // The grazing record is written only when this flag is set, so readers must test it first.
    entry.hasGrazing = hasGrazingRecord(separable, range, view[2]);
    if (entry.hasGrazing)
        fitQuadratic(entry.grazing, range,
            [&](LobeWidths w) { return integrateGrazingLobeAlbedo(options, step, view, f0, w); });
}

// The step comes from the caller, and one kernel serves both roles: equal widths for the curve,
// unequal ones for the fractions.
void buildAnisotropicAlbedoRecord(AnisotropicLobeRecord& record, double step, const double* view,
    float f0, const LobeWidthRange& range, float a, float b, bool separable, bool normalizedFresnel)
{
    LobeOptions options = anisotropicOptions(separable);
    options.normalizedFresnel = normalizedFresnel;
    const auto kernel
        = [&](LobeWidths w) { return integrateLobeAlbedo(options, step, view, f0, w); };
    fitAnisotropic(record, range, a, b, kernel, kernel);
}

void buildAnisotropicGrazingRecord(AnisotropicLobeRecord& record, double step, const double* view,
    float f0, const LobeWidthRange& range, float a, float b, bool normalizedFresnel)
{
    // The grazing integral is built from the separable Smith terms, so the option is fixed rather
    // than passed in.
    LobeOptions options = anisotropicOptions(true);
    options.normalizedFresnel = normalizedFresnel;
    const auto kernel
        = [&](LobeWidths w) { return integrateGrazingLobeAlbedo(options, step, view, f0, w); };
    fitAnisotropic(record, range, a, b, kernel, kernel);
}

namespace {

using ScaleBiasKernel
    = float (*)(const LobeOptions&, double, const double*, float, LobeWidths, float);

// The fractions compare shapes, so they integrate with t = 1.
void buildAnisotropicScaleBiasRecord(ScaleBiasKernel integrate, AnisotropicLobeRecord& record,
    double step, const double* view, float f0, const LobeWidthRange& range, float a, float b,
    float fresnelAverageScale, bool separable, bool multipleScattering)
{
    LobeOptions options = anisotropicOptions(separable);
    options.multipleScattering = multipleScattering;
    const auto withScale
        = [&](LobeWidths w) { return integrate(options, step, view, f0, w, fresnelAverageScale); };
    // The clamp in fitAnisotropic brings these unit-scale values into the interval spanned by the
    // scaled curve.
    const auto withUnitScale
        = [&](LobeWidths w) { return integrate(options, step, view, f0, w, 1.0f); };
    fitAnisotropic(record, range, a, b, withScale, withUnitScale);
}

} // namespace

// integrateLobeScale leaves the multiple scattering sum out of its result, so f0,
// fresnelAverageScale and multipleScattering do not change this record.
void buildAnisotropicScaleRecord(AnisotropicLobeRecord& record, double step, const double* view,
    float f0, const LobeWidthRange& range, float a, float b, float fresnelAverageScale,
    bool separable, bool multipleScattering)
{
    buildAnisotropicScaleBiasRecord(&integrateLobeScale, record, step, view, f0, range, a, b,
        fresnelAverageScale, separable, multipleScattering);
}

// Here f0 and fresnelAverageScale do count, but only with multipleScattering on, through the term
// added to the bias.
void buildAnisotropicBiasRecord(AnisotropicLobeRecord& record, double step, const double* view,
    float f0, const LobeWidthRange& range, float a, float b, float fresnelAverageScale,
    bool separable, bool multipleScattering)
{
    buildAnisotropicScaleBiasRecord(&integrateLobeBias, record, step, view, f0, range, a, b,
        fresnelAverageScale, separable, multipleScattering);
}

// Scale and bias share step and options so that they stay consistent with each other. Each fit
// takes three widths, which makes six full quadratures per entry.
void buildIsotropicScaleBiasEntry(IsotropicScaleBiasEntry& entry, const double* view, float f0,
    const LobeWidthRange& range, bool separable, bool multipleScattering, float fresnelAverageScale)
{
    const double step = lobeTableStep(range);
    LobeOptions options;
    options.heightCorrelated = !separable;
    options.multipleScattering = multipleScattering;
    fitQuadratic(entry.scale, range, [&](LobeWidths w) {
        return integrateLobeScale(options, step, view, f0, w, fresnelAverageScale);
    });
    fitQuadratic(entry.bias, range, [&](LobeWidths w) {
        return integrateLobeBias(options, step, view, f0, w, fresnelAverageScale);
    });
}

} // namespace MIRAVEL::fitting
