/*
 * Low-level helpers for texture code: checked or clamped access to the levels of a component, size
 * scaling, and arithmetic on float textures. The level lookups return references into the list
 * they are given, so the list must outlive the result. Both combine functions change their first
 * texture in place and share one dispatcher that maps the operation to a function object.
 */
#include "ResourceSupport.h"

#include <lumf/MaterialFileError.h>
#include <miravel/utils/Texture.h>

#include <algorithm>
#include <stdexcept>

namespace lumf::resource::detail {

const LevelList& levelsOf(const LevelListPtr& component)
{
    // Static, so the reference returned for a null component stays valid after the call.
    static const LevelList none;
    return component ? *component : none;
}

const FloatTexture& levelAt(const LevelList& levels, std::uint64_t index)
{
    if (index >= levels.size())
        throw std::out_of_range("invalid vector subscript");
    return levels[static_cast<std::size_t>(index)];
}

FloatTexture& levelAt(LevelList& levels, std::uint64_t index)
{
    if (index >= levels.size())
        throw std::out_of_range("invalid vector subscript");
    return levels[static_cast<std::size_t>(index)];
}

const FloatTexture& clampedLevel(const LevelList& levels, std::uint64_t index)
{
    // Must come first: on an empty list size() - 1 would wrap to a huge index. With three levels,
    // index 7 gives level 2.
    if (levels.empty())
        throw std::out_of_range("invalid vector subscript");
    return levels[static_cast<std::size_t>(std::min<std::uint64_t>(index, levels.size() - 1))];
}

bool isDefinedOrigin(const ImageOrigin& origin)
{
    return origin.isKnownValue();
}

bool originsDiffer(const ImageOrigin& a, const ImageOrigin& b)
{
    return isDefinedOrigin(a) && isDefinedOrigin(b) && !(a == b);
}

std::uint64_t roundScaled(std::uint64_t size, double factor)
{
    // Size 5 at factor 0.5 gives 2.5 + 0.5, so 3; size 3 at factor 0.1 is raised to 1 and stays 1.
    return static_cast<std::uint64_t>(std::max(static_cast<double>(size) * factor, 1.0) + 0.5);
}

double scaleFactor(double to, double from)
{
    return to > 0.0 && from > 0.0 ? to / from : 1.0;
}

namespace {

// Chooses the operation once, outside the loops: `visit` is instantiated per lambda, so no element
// pays for a branch.
template <typename Visit> void withOperation(ElementOperation operation, Visit visit)
{
    switch (operation) {
    case ElementOperation::Multiply:
        return visit([](float a, float b) { return a * b; });
    case ElementOperation::Add:
        return visit([](float a, float b) { return a + b; });
    case ElementOperation::Divide:
        return visit([](float a, float b) { return a / b; });
    case ElementOperation::Subtract:
        return visit([](float a, float b) { return a - b; });
    }
}

} // namespace

void combineTextures(FloatTexture& dst, const FloatTexture& src, ElementOperation operation)
{
    if (!(dst.getDimensions() == src.getDimensions()))
        throw lumf::MaterialFileErrorOf<std::runtime_error>("Texture sizes do not match!");
    withOperation(operation, [&](auto op) {
        float* to = dst.getData();
        const float* from = src.getData();
        const std::uint64_t n = dst.getElementCount();
        for (std::uint64_t i = 0; i < n; ++i)
            to[i] = op(to[i], from[i]);
    });
}

void combineWithTexel(FloatTexture& dst, const float* texel, ElementOperation operation)
{
    withOperation(operation, [&](auto op) {
        float* to = dst.getData();
        const std::uint64_t channels = dst.getChannels();
        const std::uint64_t n = dst.getElementCount();
        // Channels are interleaved, so with three channels element 7 takes texel[1].
        for (std::uint64_t i = 0; i < n; ++i)
            to[i] = op(to[i], texel[i % channels]);
    });
}

TexelScratch::TexelScratch(std::size_t count)
{
    // A count of 256 still fits the stack array, 257 goes to the heap. The stack array is not
    // initialised, so write it before reading.
    if (count > stackCapacity)
        m_heap = std::make_unique<float[]>(count);
}

} // namespace lumf::resource::detail
