#pragma once

#include <miravel/decode/TextureDecoder.h>

namespace MIRAVEL::decode {

/// The GLSL ES targets, whose textures take 8-bit data and no texture arrays.
inline constexpr bool isEmbeddedShaderTarget(int target)
{
    return target == ID_WEBGL || target == ID_IOS;
}

} // namespace MIRAVEL::decode
