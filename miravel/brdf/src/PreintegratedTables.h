#pragma once

// The pre-integrated albedo tables of the GGX and Charlie sheen lobes,
// written by tools/make_preintegrated_tables.py (grids and method there).

namespace MIRAVEL::brdf::energy::tables {

inline constexpr int lobeEnergySize = 32;
inline constexpr int specularAlbedoSize = 16;
inline constexpr int sheenAlbedoSize = 16;

/// T_dir [sqrt r][mu]: the share of energy a height-correlated GGX lobe
/// without Fresnel keeps at view cosine mu.
extern const float lobeEnergy[lobeEnergySize * lobeEnergySize];
/// T_avg [sqrt r]: its hemispherical average.
extern const float averageLobeEnergy[lobeEnergySize];
/// A_spec [F0][sqrt r]: the average albedo with Schlick Fresnel.
extern const float averageSpecularAlbedo[specularAlbedoSize * specularAlbedoSize];
/// E_spec [F0][sqrt r][mu]: the albedo with Schlick Fresnel at view cosine mu.
extern const float specularAlbedo[specularAlbedoSize * specularAlbedoSize * specularAlbedoSize];
/// A_sheen [s][mu]: the albedo of the Charlie sheen lobe.
extern const float sheenAlbedo[sheenAlbedoSize * sheenAlbedoSize];

} // namespace MIRAVEL::brdf::energy::tables
