#pragma once

#include <miravel/utils/Texture.h>

#include <boost/variant/variant.hpp>
#include <ov/image/Half.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What a texture decoder hands to the renderer: named textures with their
// sampler settings, and named uniform values.

namespace lumf::decoding::v1_9::detail {

/// The GL enumerants of the sampler settings (no GL header below the renderer).
namespace gl {
inline constexpr std::uint32_t nearest = 0x2600;
inline constexpr std::uint32_t linear = 0x2601;
inline constexpr std::uint32_t nearestMipmapLinear = 0x2702;
inline constexpr std::uint32_t linearMipmapLinear = 0x2703;
inline constexpr std::uint32_t repeat = 0x2901;
inline constexpr std::uint32_t clampToEdge = 0x812F;
} // namespace gl

/// One named texture of a texture decoder. It uses the image list of one
/// precision; depth above 1 with `isTextureArray` binds as an array. A value
/// type; moving it moves the name and the images.
struct TextureRecord {
    std::string name;
    std::vector<MIRAVEL::utils::Texture<float>> floatImages;
    std::vector<MIRAVEL::utils::Texture<Imath::half>> halfImages;
    std::vector<MIRAVEL::utils::Texture<unsigned char>> byteImages;
    std::uint32_t minFilter = gl::nearest;
    std::uint32_t magFilter = gl::nearest;
    std::uint32_t wrapS = gl::clampToEdge;
    std::uint32_t wrapT = gl::clampToEdge;
    std::uint32_t wrapR = gl::clampToEdge;
    bool isTextureArray = false;
    /// Physical size of one texture tile in mm.
    float widthMM = 0.0f;
    float heightMM = 0.0f;

    /// Back to the defaults above, named `textureName`, with one 1 x 1 x 1
    /// float image of one channel holding `value`.
    void makeScalarTexture(float value, const char* textureName);
};

/// A uniform's value; `which()` is the tag: int (0), float (1), int vector
/// (2), float vector (3). Default: the int 0.
using UniformValue = boost::variant<int, float, std::vector<int>, std::vector<float>>;

/// Uniform values by their GLSL name.
using UniformMap = std::map<std::string, UniformValue>;

} // namespace lumf::decoding::v1_9::detail
