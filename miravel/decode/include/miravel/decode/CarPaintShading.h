#pragma once

// The decoder-level steps both car-paint generations add to their models:
// the horizon, the flake boost, the hue rotation and the coat's reflectance.

namespace MIRAVEL::decode {

/// Directions whose z lies below this (the sine of 0.1 degrees) see no paint.
inline constexpr float carPaintHorizon = 0.0017453284f;

/// v + boost v^2 for v >= 0 (negative values stay), then times `scale`;
/// with boost 0 only the scale.
float boostFlakeValue(float v, float boost, float scale);

/// Rotates the hue of (r, g, b) in place by `degrees` through hue,
/// saturation and value. A hue that the rotation takes below 0 wraps into
/// [0, 360), so every rotation lands in one of the six sectors.
void rotateHue(float* rgb, float degrees);

/// The unpolarised reflectance of a flat coat of index `ior` for a direction
/// whose cosine to the coat's normal is `cosine`: 1 below a cosine of 0.008
/// and on total reflection, clamped to [0, 1]; 0 for an index of exactly 1.
float coatReflectance(float cosine, float ior);

} // namespace MIRAVEL::decode
