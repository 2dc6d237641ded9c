/*
 * Builds regular wavelength sets, finds a set on which two spectra can be compared, and weights
 * spectra for integration by the rectangle rule. Steps are turned into counts by countForStep, so
 * the WavelengthCount overload of getRegularWavelengths does all the spacing and keeps both ends
 * exact. CommonWavelengths compares two sets by their ends and mean intervals only, which relies
 * on both being in ascending order.
 */
#include <ov/color/Wavelengths.h>

#include <ov/color/ColorDataError.h>
#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumArray.h>
#include <ov/color/SpectrumMaps.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ov {

namespace {

// Regular count for a span and a step: trunc(span / step + 0.5) + 1, at least
// 2. A step that is not positive and finite has no count of its own: it gives
// just the two ends.
std::size_t countForStep(float span, float step)
{
    // Adding a half rounds to the nearest whole number of intervals: 300 / 7 + 0.5 = 43.36 gives
    // 43 intervals, so 44 values about 6.98 apart.
    const float intervals = span / step + 0.5f;
    // Negated so that NaN ends here, as does the infinity from a zero step. The upper bound stays
    // below 2^64, where the cast would be undefined.
    if (!(intervals >= 0.0f && intervals < 1.8e19f))
        return 2;
    const auto count = static_cast<std::uint64_t>(intervals) + 1;
    return std::max<std::size_t>(2, count);
}

void requireMatchingSizes(Eigen::Index wavelengths, Eigen::Index values)
{
    if (wavelengths != values)
        throw ColorDataErrorOf<std::invalid_argument>("spectral values (" + std::to_string(values)
            + ") do not match their " + std::to_string(wavelengths) + " wavelengths");
}

// Weight of each sample under the rectangle rule.
VectorXf integrationWeights(const VectorXf& w, bool useMeanInterval)
{
    const Eigen::Index n = w.size();
    VectorXf weights(n);
    if (n == 0)
        return weights;
    if (useMeanInterval && n >= 2) {
        weights.setConstant(mean_interval(w).value);
        return weights;
    }
    // mean_interval would be 0 for a single sample, so it gets weight 1 under both rules.
    if (n == 1) {
        weights[0] = 1.0f;
        return weights;
    }
    // Each end takes its whole neighbouring interval, not half: 400, 410, 430 get weights 10, 15
    // and 20.
    weights[0] = w[1] - w[0];
    for (Eigen::Index i = 1; i + 1 < n; ++i)
        weights[i] = (w[i + 1] - w[i - 1]) / 2.0f;
    weights[n - 1] = w[n - 1] - w[n - 2];
    return weights;
}

} // namespace

VectorXf getRegularWavelengths(float first, float last, WavelengthCount count)
{
    const std::size_t n = count.value;
    // Written as a negation so that a NaN end gives an empty set too.
    if (!(first < last) || n == 0)
        return VectorXf();
    if (n == 1)
        return VectorXf::Constant(1, last);

    VectorXf w(static_cast<Eigen::Index>(n));
    const double step = (double(last) - double(first)) / double(n - 1);
    // Count from the end of smaller magnitude so that the rounding error of
    // i * step stays small next to the values.
    if (std::abs(first) > std::abs(last)) {
        for (std::size_t i = 0; i < n; ++i)
            w[Eigen::Index(i)] = static_cast<float>(double(last) - double(n - 1 - i) * step);
        // Rounding of the step could leave the far end slightly off, so it is set outright.
        w[0] = first;
    } else {
        for (std::size_t i = 0; i < n; ++i)
            w[Eigen::Index(i)] = static_cast<float>(double(first) + double(i) * step);
        w[Eigen::Index(n - 1)] = last;
    }
    return w;
}

VectorXf getRegularWavelengths(float first, float last, WavelengthInterval step)
{
    if (!(first < last))
        return VectorXf();
    return getRegularWavelengths(
        first, last, WavelengthCount(countForStep(last - first, step.value)));
}

VectorXf getRegularWavelengths(float first, WavelengthInterval step, WavelengthCount count)
{
    // The unsigned count.value - 1 below would wrap around at zero.
    if (count.value == 0)
        return VectorXf();
    const float last = first + static_cast<float>(count.value - 1) * step.value;
    return getRegularWavelengths(first, last, count);
}

bool is_regular(const VectorXf& w)
{
    if (w.size() <= 2)
        return true;
    // Every interval is held against the first one, so a slow drift cannot hide between
    // neighbours.
    const float first = w[1] - w[0];
    for (Eigen::Index i = 2; i < w.size(); ++i)
        if (!(std::abs((w[i] - w[i - 1]) - first) < 5e-5f))
            return false;
    return true;
}

WavelengthInterval mean_interval(const VectorXf& w)
{
    if (w.size() < 2)
        return WavelengthInterval(0.0f);
    return WavelengthInterval((w[w.size() - 1] - w[0]) / static_cast<float>(w.size() - 1));
}

CommonWavelengths::CommonWavelengths(std::optional<WavelengthInterval> resolution)
    : requiredResolution(resolution)
{
}

CommonWavelengths::CommonWavelengths(
    const VectorXf& first, const VectorXf& second, std::optional<WavelengthInterval> resolution)
    : requiredResolution(resolution)
{
    setWavelengths(first, second);
}

void CommonWavelengths::setWavelengths(const VectorXf& a, const VectorXf& b)
{
    // Reset first, because the early returns below would otherwise leave the results of a previous
    // call.
    firstSubsetOfSecond = false;
    secondSubsetOfFirst = false;
    commonWavelengths.resize(0);
    if (a.size() == 0 || b.size() == 0)
        return; // nothing in common with an empty set

    const float a0 = a[0], aN = a[a.size() - 1], ca = mean_interval(a).value;
    const float b0 = b[0], bN = b[b.size() - 1], cb = mean_interval(b).value;
    const float finer = cb < ca ? cb : ca;

    float step;
    if (requiredResolution) {
        const float r = requiredResolution->value;
        // The required step is used only when neither set is finer by 0.05 or more; for sets of 10
        // and 5 nm, a required 10 gives 5.
        step = (ca > r - 0.05f && cb > r - 0.05f) ? r : finer;
    } else if (a0 >= b0 && aN <= bN && ca <= cb) {
        // Subset here means a range within the other and no larger mean interval, not shared
        // members: 400 to 700 by 5 is kept whole against 380 to 780 by 10. Equal sets end here, so
        // only this flag is set.
        firstSubsetOfSecond = true;
        commonWavelengths = a;
        return;
    } else if (a0 <= b0 && aN >= bN && ca >= cb) {
        secondSubsetOfFirst = true;
        commonWavelengths = b;
        return;
    } else {
        step = finer;
    }

    const float lo = std::max(a0, b0);
    const float hi = std::min(aN, bN);
    if (!(lo < hi))
        return;
    // For example, 380 to 730 by 10 and 400 to 780 by 5 meet in 400 to 730 by 5, which is 67
    // values.
    commonWavelengths = getRegularWavelengths(lo, hi, WavelengthCount(countForStep(hi - lo, step)));
}

VectorXf getCommonWavelengths(const VectorXf& first, const VectorXf& second,
    std::optional<WavelengthInterval> requiredResolution)
{
    return CommonWavelengths(first, second, requiredResolution).getCommonWavelengths();
}

RowMajorMatrixXf rectangularIntegrationMatrix(const SpectrumArray& spectra, bool useMeanInterval)
{
    requireMatchingSizes(spectra.wavelengths.size(), spectra.values.cols());
    const VectorXf weights = integrationWeights(spectra.wavelengths, useMeanInterval);
    // One row per wavelength and one column per spectrum, so a row vector of samples times this
    // matrix gives one integral per spectrum.
    return weights.asDiagonal() * spectra.values.transpose();
}

VectorXf rectangularIntegrationVector(const Spectrum& spectrum, bool useMeanInterval)
{
    const auto wavelengths = asEigen(spectrum.wavelengths);
    const auto values = asEigen(spectrum.values);
    requireMatchingSizes(wavelengths.size(), values.size());
    return integrationWeights(wavelengths, useMeanInterval).cwiseProduct(values);
}

} // namespace ov
