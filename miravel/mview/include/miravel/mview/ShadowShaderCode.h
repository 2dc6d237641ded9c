#pragma once

#include <cstddef>
#include <string>

namespace MIRAVEL::mview {

/// The GLSL of the shadow lookups of each technique for `mapCount` maps of
/// its kind, each line ended by a newline: without maps a stub that returns
/// 1.0, else the kind's sampler and parameter arrays and the eight-tap
/// percentage-closer function. The functions take (iShadowIndex,
/// v3PosLight, vPosWorld, vNormalWorld, fDotNL, fLightSize) and read the
/// lighting code's poissonDisk8 and f_shadow_map_bias and the common
/// prelude's ONB(n, out x, out y) and fromSystem(x, y, z, v).
std::string directionalShadowShaderCode(std::size_t mapCount);
std::string pointShadowShaderCode(std::size_t mapCount);
std::string spotShadowShaderCode(std::size_t mapCount);

/// The names of the three functions.
inline constexpr const char* kDirectionalShadowFunction = "determineShadowDir";
inline constexpr const char* kPointShadowFunction = "determineShadowPoint";
inline constexpr const char* kSpotShadowFunction = "determineShadowSpot";

} // namespace MIRAVEL::mview
