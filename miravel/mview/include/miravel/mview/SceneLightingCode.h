#pragma once

namespace MIRAVEL::mview {

/// The three GLSL texts of the scene's light model, joined in this order
/// with the shadow techniques' code between the first and the second. They
/// read the light-count and shadow defines of the program generator and
/// FLT_MIN, M_1_PI, Surfel, v_pos_world, ONB and fromSystem of its common
/// prelude.

/// The Light record, the light uniforms, the irradiance functions, the
/// quad-light polygon integral and, with shadow mapping, poissonDisk8 and
/// f_shadow_map_bias.
extern const char* const kLightingBasicsCode;
/// getGlobalShadow(vWorldPos, vWorldNormal): one shadow factor for all
/// lights, 1.0 without shadow mapping.
extern const char* const kShadowWeightingCode;
/// extract*LightParams(i, surfel) and shadowedQuadLightIrradiance(i, surfel).
extern const char* const kLightingCalculationsCode;

} // namespace MIRAVEL::mview
