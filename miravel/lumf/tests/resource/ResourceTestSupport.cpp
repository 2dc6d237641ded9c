/*
 * Builds the textures, level lists and resources that the resource tests use as input. The helpers
 * stack: makeTexture fills texels from a function, makeFilled fixes the value, makeMipChain
 * collects filled levels, and makeTextureResource turns level lists into components.
 */
#include "ResourceTestSupport.h"

#include <boost/make_shared.hpp>

namespace lumf::test {

FloatTexture makeTexture(std::uint64_t width, std::uint64_t height, std::uint64_t channels,
    const TexelFunction& value, std::uint64_t depth)
{
    // The texture takes depth before channels, the reverse of this function's own parameter order.
    FloatTexture texture(width, height, depth, channels);
    for (std::uint64_t z = 0; z < depth; ++z)
        for (std::uint64_t y = 0; y < height; ++y)
            for (std::uint64_t x = 0; x < width; ++x)
                for (std::uint64_t c = 0; c < channels; ++c)
                    texture(x, y, z, c) = value(x, y, z, c);
    return texture;
}

FloatTexture makeFilled(
    std::uint64_t width, std::uint64_t height, std::uint64_t channels, float value)
{
    return makeTexture(width, height, channels, [value](auto, auto, auto, auto) { return value; });
}

LevelListPtr makeLevels(std::vector<FloatTexture> levels)
{
    return boost::make_shared<LevelList>(std::move(levels));
}

LevelListPtr makeMipChain(std::uint64_t width, std::uint64_t height, std::uint64_t channels,
    std::size_t levelCount, const std::function<float(std::size_t)>& valueOfLevel)
{
    std::vector<FloatTexture> levels;
    // Each extent halves per level and stops at 1, so 16 x 4 continues with 8 x 2 and 4 x 1. A
    // levelCount beyond that point repeats 1 x 1 levels.
    for (std::size_t i = 0; i < levelCount; ++i)
        levels.push_back(makeFilled(std::max<std::uint64_t>(width >> i, 1),
            std::max<std::uint64_t>(height >> i, 1), channels, valueOfLevel(i)));
    return makeLevels(std::move(levels));
}

ResourcePtr makeUniformAlpha(float value)
{
    return boost::make_shared<Resource>(std::vector<float> { value }, alphaType);
}

Resource makeTextureResource(std::vector<LevelListPtr> components,
    const RepresentationParameterType& type, double widthMM, double heightMM)
{
    Resource resource;
    resource.isTexture = true;
    resource.parameterType = type;
    resource.widthMM = widthMM;
    resource.heightMM = heightMM;
    for (const auto& levels : components)
        resource.addComponent(levels, {}, {});
    return resource;
}

} // namespace lumf::test
