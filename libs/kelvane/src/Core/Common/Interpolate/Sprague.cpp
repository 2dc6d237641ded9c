/*
 * Interpolates data at steps of 5 or 10 to unit steps with Sprague's fifth-degree polynomials, and
 * carries weights the opposite way. spragueInterpolate turns coarse values into fine ones;
 * spragueWeights applies the transposed operation, so summing its weights against coarse data
 * matches summing the fine weights against the interpolated data, up to rounding. Both take
 * factors from spragueCoefficient and pass them through expandPoint, which replaces points beyond
 * the ends by real ones.
 */
#include <kelvane/Core/Common/Interpolate/Sprague.h>

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

/// Sprague's coefficients are exact integers at this scale.
constexpr double coefficientScale = 160000.0;

/// Polynomial coefficients (x^0..x^5, over 24) of the six Sprague weights.
constexpr double polynomials[6][6] = {
    { 0, 2, -1, -9, 13, -5 },
    { 0, -16, 16, 39, -64, 25 },
    { 24, 0, -30, -70, 126, -50 },
    { 0, 16, 16, 66, -124, 50 },
    { 0, -2, -1, -33, 61, -25 },
    { 0, 0, 0, 7, -12, 5 },
};

/// The CIE 167 extrapolation of the two points before the data, over 209.
constexpr double extrapolateFirst[6] = { 508, -540, 488, -367, 144, -24 };
constexpr double extrapolateSecond[6] = { 884, -1960, 3033, -2648, 1080, -180 };

bool served(int coarseStep, int fineStep, int coarseCount)
{
    // Six points are the minimum because each extrapolated point is built from six real ones.
    return (coarseStep == 10 || coarseStep == 5) && fineStep == 1 && coarseCount >= 6;
}

/// Calls `use(realIndex, factor)` for the real points that make up point
/// `index` of the data (an extrapolated point passes on to six of them).
template <class Use> void expandPoint(int index, int count, Use use)
{
    const double* formula = nullptr;
    bool fromEnd = false;
    // Callers pass i - 2 + j with i in 0..count - 2, so an index is at most two places outside the
    // data.
    if (index == -1 || index == count) {
        formula = extrapolateFirst;
        fromEnd = index == count;
    } else if (index == -2 || index == count + 1) {
        formula = extrapolateSecond;
        fromEnd = index == count + 1;
    }
    if (!formula) {
        use(index, 1.0);
        return;
    }
    // At the far end the formula is mirrored: for count = 10, index 10 uses points 9 down to 4.
    // Each formula sums to 209, so constant data stays constant.
    for (int j = 0; j < 6; ++j)
        use(fromEnd ? count - 1 - j : j, formula[j] / 209.0);
}

} // namespace

double spragueCoefficient(int coarseStep, int row, int j)
{
    const double x = double(row) / coarseStep;
    double value = 0.0;
    // Horner's scheme from the highest power down. For coarseStep 10, row 5 and j 2, x = 0.5 gives
    // 14.0625, and 14.0625 / 24 * 160000 = 93750.
    for (int p = 5; p >= 0; --p)
        value = value * x + polynomials[j][p];
    return std::round(value / 24.0 * coefficientScale);
}

bool spragueInterpolate(int coarseStart, int coarseStep, int coarseCount, int fineStart,
    int fineStep, int fineCount, const double* coarse, double* fine)
{
    if (!served(coarseStep, fineStep, coarseCount))
        return false;
    const int coarseLast = coarseStart + (coarseCount - 1) * coarseStep;
    for (int k = 0; k < fineCount; ++k) {
        const int w = fineStart + k;
        if (w < coarseStart) {
            fine[k] = coarse[0];
        } else if (w >= coarseLast) {
            fine[k] = coarse[coarseCount - 1];
        } else {
            const int i = (w - coarseStart) / coarseStep;
            const int r = (w - coarseStart) % coarseStep;
            double sum = 0.0;
            for (int j = 0; j < 6; ++j) {
                const double c = spragueCoefficient(coarseStep, r, j);
                expandPoint(i - 2 + j, coarseCount,
                    [&](int real, double factor) { sum += c * factor * coarse[real]; });
            }
            fine[k] = sum / coefficientScale;
        }
    }
    return true;
}

bool spragueWeights(int fineStart, int fineStep, int fineCount, int coarseStart, int coarseStep,
    int coarseCount, const double* fineWeights, double* coarseWeights)
{
    std::fill_n(coarseWeights, std::max(coarseCount, 0), 0.0);
    if (!served(coarseStep, fineStep, coarseCount))
        return false;
    for (int k = 0; k < fineCount; ++k) {
        const int o = fineStart + k - coarseStart;
        const double w = fineWeights[k];
        // Mirrors the constant extension in spragueInterpolate; the scale factor is applied here
        // because the final loop divides every weight by it.
        if (o <= 0) {
            coarseWeights[0] += coefficientScale * w;
            continue;
        }
        const int i = o / coarseStep;
        if (i >= coarseCount - 1) {
            coarseWeights[coarseCount - 1] += coefficientScale * w;
            continue;
        }
        const int r = o % coarseStep;
        for (int j = 0; j < 6; ++j) {
            const double c = spragueCoefficient(coarseStep, r, j);
            expandPoint(i - 2 + j, coarseCount,
                [&](int real, double factor) { coarseWeights[real] += c * factor * w; });
        }
    }
    for (int i = 0; i < coarseCount; ++i)
        coarseWeights[i] /= coefficientScale;
    return true;
}

} // namespace kelvane
