#pragma once

#include <ov/image/Export.h>

#include <cstdint>

namespace ov {

/// Size of an image: width x height x depth pixels of `channels` interleaved
/// values each. An empty image has all four counts at 0.
struct OV_IMAGE_EXPORT ImageDimensions {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t depth = 0;
    std::uint64_t channels = 0;

    /// Exchanges all four counts.
    void swap(ImageDimensions& other) noexcept;

    friend bool operator==(const ImageDimensions&, const ImageDimensions&) = default;
};

} // namespace ov
