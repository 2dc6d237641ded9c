/*
 * Maps lobe widths, roughnesses and weights to optimiser variables and back, and scores values
 * that leave their range or grow undesirable. Widths and roughnesses travel as 0.1 / value, which
 * swaps their lower and upper bounds, while weights travel unchanged. The conversions and
 * penalties of one width have to use the same bound row, or their limits disagree.
 */
#include <miravel/brdf/BoundedLobeParameters.h>
#include <miravel/brdf/LobeParameterMath.h>

#include <miravel/minimizer/BoundTransforms.h>

#include <algorithm>
#include <limits>

namespace MIRAVEL::brdf::bounded {

namespace {

// Mode 1 leaves a variable as it is and clamps it on the way back.
constexpr int clampingMode = 1;
constexpr float numerator = 0.1f;

// The widest lobe gives the smallest variable, hence the upper width bound.
float lowerVariable(int row)
{
    return numerator / lobemath::widthUpperBounds[row];
}
float upperVariable(int row)
{
    return numerator / lobemath::widthLowerBounds[row];
}
float excessPenalty(float width, float threshold)
{
    // Counts in steps of 0.1: a width of 0.6 over a threshold of 0.5 gives 1, and 0.7 gives 4.
    const float excess = 10.0f * (width - threshold);
    return width > threshold ? excess * excess : 0.0f;
}

} // namespace

// The width must not be 0, as it is the divisor.
float widthToVariable(float width, int row)
{
    return minimizer::boundedToUnbounded(
        numerator / width, lowerVariable(row), upperVariable(row), clampingMode);
}

float widthFromVariable(float variable, int row)
{
    // The clamp comes before the division, so a variable at or below 0 cannot produce an infinite
    // or negative width.
    return numerator
        / minimizer::unboundedToBounded(
            variable, lowerVariable(row), upperVariable(row), clampingMode);
}

float roughnessToVariable(float roughness)
{
    return minimizer::boundedToUnbounded(numerator / roughness,
        numerator / lobemath::roughnessUpperBound, numerator / lobemath::roughnessLowerBound,
        clampingMode);
}

float roughnessFromVariable(float variable)
{
    return numerator
        / minimizer::unboundedToBounded(variable, numerator / lobemath::roughnessUpperBound,
            numerator / lobemath::roughnessLowerBound, clampingMode);
}

float weightToVariable(float weight)
{
    return minimizer::boundedToUnbounded(weight, 0.0f, 1.0f, clampingMode);
}

float weightFromVariable(float variable)
{
    return minimizer::unboundedToBounded(variable, 0.0f, 1.0f, clampingMode);
}

float widthPenalty(float variable, int row, const float* minimum)
{
    const float lower = minimizer::boundedToUnbounded(
        lowerVariable(row), lowerVariable(row), upperVariable(row), clampingMode);
    // A minimum width above the row's own bound tightens the upper limit: 0.05 caps the variable
    // at 0.1 / 0.05 = 2. Null or a smaller minimum keeps the row's limit.
    const float upperBound = minimum && *minimum > lobemath::widthLowerBounds[row]
        ? numerator / *minimum
        : upperVariable(row);
    const float upper = minimizer::boundedToUnbounded(
        upperBound, lowerVariable(row), upperVariable(row), clampingMode);
    return minimizer::boundViolationPenalty(variable, lower, upper);
}

float weightPenalty(float variable)
{
    return minimizer::boundViolationPenalty(variable, 0.0f, 1.0f);
}

float singleWidthWeight(float width, int row, float threshold)
{
    const float hi = lobemath::widthUpperBounds[row];
    const float lo = lobemath::widthLowerBounds[row];
    // The first part is a faint pull towards wide lobes, from 0.001 at the lower bound to 0 at the
    // upper.
    return 0.001f * (hi - width) / (hi - lo) + 0.5f * excessPenalty(width, threshold);
}

float widthPairWeight(float first, float second, int row, float threshold)
{
    const float hi = lobemath::widthUpperBounds[row];
    const float lo = lobemath::widthLowerBounds[row];
    const float mn = std::min(first, second);
    const float mx = std::max(first, second);
    // Ratios up to 6 are free. Widths 0.4 and 0.05 have ratio 8, an excess of 2, and add 0.01 * 4
    // = 0.04. Both widths must be positive.
    const float ratioExcess = std::max(mx / mn - 6.0f, 0.0f);
    return 0.01f * std::max(0.99f * mx - mn, 0.0f) / (0.99f * hi - lo)
        + 0.001f * (hi - mn) / (hi - lo) + 0.01f * ratioExcess * ratioExcess
        + 0.25f * (excessPenalty(mn, threshold) + excessPenalty(mx, threshold));
}

} // namespace MIRAVEL::brdf::bounded
