/*
 * Declares one constant 16 by 16 table of floats with external linkage.
 */
#pragma once

namespace MIRAVEL::brdf::detail {

extern const float sheenAlbedoTable[16][16];

} // namespace MIRAVEL::brdf::detail
