#pragma once

#include <ov/image/ImageBase.h>

#include <cstdint>

namespace MIRAVEL::legacy {

/// The dimensions of an image of width x height x layers x channels.
inline ov::ImageDimensions dimensionsOf(
    std::uint64_t width, std::uint64_t height, std::uint64_t layers, std::uint64_t channels)
{
    return ov::ImageDimensions { width, height, layers, channels };
}

} // namespace MIRAVEL::legacy
