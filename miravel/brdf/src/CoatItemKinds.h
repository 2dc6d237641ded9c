#pragma once

namespace MIRAVEL::brdf {

/// Item kinds of the forms a coat is stored in: the summation operator with
/// its specular and transmission models, the clear-coat filter and the
/// layering operator.
inline constexpr int specularModelKind = 4;
inline constexpr int transmissionModelKind = 5;
inline constexpr int clearCoatFilterKind = 8;
inline constexpr int summationOperatorKind = 11;
inline constexpr int layeringOperatorKind = 15;

} // namespace MIRAVEL::brdf
