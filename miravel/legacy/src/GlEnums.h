#pragma once

namespace MIRAVEL::legacy::btfdecode::gl {

// OpenGL enumerants of the texture records, spelled out so that the
// decoders need no GL header.
inline constexpr int nearest = 0x2600;
inline constexpr int linear = 0x2601;
inline constexpr int nearestMipmapLinear = 0x2702;
inline constexpr int linearMipmapLinear = 0x2703;
inline constexpr int repeat = 0x2901;
inline constexpr int clampToEdge = 0x812F;

} // namespace MIRAVEL::legacy::btfdecode::gl
