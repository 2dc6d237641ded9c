#pragma once

#include <lumf/resource/Resource.h>

#include <miravel/utils/Texture.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace lumf::test {

using resource::FloatTexture;
using resource::LevelList;
using resource::LevelListPtr;
using resource::Resource;
using resource::ResourcePtr;

/// The parameter types and row orders most resource tests name.
inline const RepresentationParameterType colorType(RepresentationParameterType::Color);
inline const RepresentationParameterType alphaType(RepresentationParameterType::Alpha);
inline const ImageOrigin topLeft(ImageOrigin::TOP_LEFT);
inline const ImageOrigin bottomLeft(ImageOrigin::BOTTOM_LEFT);

/// Value of channel c at texel (x, y) of layer z.
using TexelFunction
    = std::function<float(std::uint64_t x, std::uint64_t y, std::uint64_t z, std::uint64_t c)>;

FloatTexture makeTexture(std::uint64_t width, std::uint64_t height, std::uint64_t channels,
    const TexelFunction& value, std::uint64_t depth = 1);
/// Every channel of every texel equal to `value`.
FloatTexture makeFilled(
    std::uint64_t width, std::uint64_t height, std::uint64_t channels, float value);
LevelListPtr makeLevels(std::vector<FloatTexture> levels);
/// A mip chain: level i is (width >> i) x (height >> i), every value of level i
/// equal to `valueOfLevel(i)`.
LevelListPtr makeMipChain(std::uint64_t width, std::uint64_t height, std::uint64_t channels,
    std::size_t levelCount, const std::function<float(std::size_t)>& valueOfLevel);
/// A shared uniform alpha resource of one value.
ResourcePtr makeUniformAlpha(float value);

/// A texture resource of the given components.
Resource makeTextureResource(std::vector<LevelListPtr> components,
    const RepresentationParameterType& type = RepresentationParameterType(), double widthMM = 0.0,
    double heightMM = 0.0);

/// The value at `index` of the first texel of the first level of the first
/// component of `resource`.
inline float firstValue(const Resource& resource, std::size_t index = 0)
{
    return resource.components.at(0)->at(0).getData()[index];
}

/// Distinct values everywhere: texel (x, y) channel c holds x + 1000 y + 0.25 c.
inline float pattern(std::uint64_t x, std::uint64_t y, std::uint64_t, std::uint64_t c)
{
    return float(x) + 1000.0f * float(y) + 0.25f * float(c);
}

} // namespace lumf::test
