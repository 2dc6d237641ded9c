#pragma once

// The Charlie sheen lobe and its one parameter, the sheen roughness s in
// [0.07, 1]. Single precision, no state; the albedo comes from a constant
// table.

namespace MIRAVEL::brdf::sheen {

inline constexpr float minRoughness = 0.07f;
inline constexpr float maxRoughness = 1.0f;
inline constexpr float startRoughness = 0.1f;

/// The masking exponent Lambda of cosine mu (clamped to [0, 1]) for roughness s.
float lambda(float cosine, float roughness);

/// The cosine-weighted sheen lobe for normal n, light l, view v and the light
/// cosine; `albedo` receives the larger of the lobe's albedos at the light and
/// view cosines, before a view or light below 0.01 degree gives 0.
float evaluate(float& albedo, const float* normal, const float* light, const float* view,
    float cosLight, float roughness);

/// The factor on everything under the sheen: 1 - clamp(max colour, 0, 1) albedo.
float scale(const float* color, int channels, float albedo);

/// The optimiser's variable 0.1 / s within [0.1 / max, 0.1 / min], and back.
float toVariable(float roughness, float lower, float upper);
float fromVariable(float variable, float lower, float upper);
/// 1 + 0.001 (max - s) / (max - min), plus 0.25 (10 (s - 0.9))^2 above 0.9.
float regularizationWeight(float roughness, float lower, float upper);
/// The bound-violation penalty of the variable; a given minimum roughness
/// above `lower` narrows the admitted range.
float boundPenalty(float variable, const float* minimum, float lower, float upper);

} // namespace MIRAVEL::brdf::sheen
