#pragma once

#include <ov/image/Half.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace MIRAVEL::mview::detail {

inline bool isNonFinite(float value)
{
    return !std::isfinite(value);
}

inline bool isNonFinite(Imath::half value)
{
    return !value.isFinite();
}

/// Sets the NaN and infinite ones of `count` values to 0 and returns how
/// many there were. Pictures and textures take this on loading: one such
/// value spreads over every sum, filter and draw that reads it, and the
/// warning about them gives this count.
template <typename T> std::uint64_t zeroNonFiniteValues(T* values, std::uint64_t count)
{
    std::uint64_t replaced = 0;
    for (std::uint64_t i = 0; i < count; ++i)
        if (isNonFinite(values[i])) {
            values[i] = T(0.0f);
            ++replaced;
        }
    return replaced;
}

/// zeroNonFiniteValues over each of `images` (the levels or layers of one
/// texture); returns how many there were in all.
template <typename Images> std::uint64_t zeroNonFiniteTexels(Images& images)
{
    std::uint64_t replaced = 0;
    for (auto& image : images)
        replaced += zeroNonFiniteValues(image.getData(), image.getElementCount());
    return replaced;
}

/// Logs the warning about the `count` values of `texture` (its UTF-8 name)
/// of `material` that loading counted as 0: "Texture T of material M: N
/// non-finite texel values (NaN or infinite) counted as 0", without
/// " of material M" for an unnamed material. Nothing when `count` is 0.
void logNonFiniteTexels(
    const std::string& texture, const std::wstring& material, std::uint64_t count);

/// zeroNonFiniteValues over the one picture `image` of `texture` of
/// `material`, with the warning of logNonFiniteTexels.
template <typename Image>
void zeroNonFiniteTexels(Image& image, const std::string& texture, const std::wstring& material)
{
    logNonFiniteTexels(
        texture, material, zeroNonFiniteValues(image.getData(), image.getElementCount()));
}

} // namespace MIRAVEL::mview::detail
