#pragma once

#include <miravel/fitting/Vector3.h>

#include <cstdint>

// Small helpers of the lobe code: the mirror direction, the order of fitted
// lobes and the per-value casts of image conversions.

namespace MIRAVEL::fitting {

namespace gaussian {
struct GaussianLobeRecord;
}

/// 2 (v.n) n - v; n is taken as given (unit), nothing is normalised.
Vector3 reflect(Vector3 v, Vector3 n);

/// The coordinate of a lobe's offset along the direction (rx, ry): the x
/// offset over rx while |rx| > 0.001, else the y offset over ry, clamped
/// into [-1, 1].
float lobeOffsetAlong(float rx, float ry, const gaussian::GaussianLobeRecord& lobe);

/// Orders lobes by their offset along the reference direction (rx, ry): the
/// x offset over rx while |rx| > 0.001, else the y offset over ry, clamped
/// into [-1, 1].
bool lobeOrderLess(float rx, float ry, const gaussian::GaussianLobeRecord& a,
    const gaussian::GaussianLobeRecord& b);

float castIntPlain(std::int32_t value);
/// value / (2^31 - 1), at least -1.
float castIntNormalized(std::int32_t value);
float castDoublePlain(double value);

} // namespace MIRAVEL::fitting
