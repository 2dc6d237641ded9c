/*
 * Small helpers for the lobe fits: mirroring a direction, ordering lobes along an axis, and number
 * conversions.
 */
#include <miravel/fitting/GaussianLobeEvaluator.h>
#include <miravel/fitting/LobeHelpers.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::fitting {

Vector3 reflect(Vector3 v, Vector3 n)
{
    return 2.0f * dot(v, n) * n - v;
}

float lobeOffsetAlong(float rx, float ry, const gaussian::GaussianLobeRecord& lobe)
{
    // Divides by whichever component of the direction is not close to 0; for (0, 1) the key is
    // offsetY.
    const float key = std::abs(rx) > 0.001f ? lobe.offsetX / rx : lobe.offsetY / ry;
    return std::clamp(key, -1.0f, 1.0f);
}

bool lobeOrderLess(float rx, float ry, const gaussian::GaussianLobeRecord& a,
    const gaussian::GaussianLobeRecord& b)
{
    return lobeOffsetAlong(rx, ry, a) < lobeOffsetAlong(rx, ry, b);
}

float castIntPlain(std::int32_t value)
{
    return float(value);
}

float castIntNormalized(std::int32_t value)
{
    // The lowest integer, -2147483648, would fall just below -1 without the limit.
    return float(std::max(double(value) / 2147483647.0, -1.0));
}

float castDoublePlain(double value)
{
    return float(value);
}

} // namespace MIRAVEL::fitting
