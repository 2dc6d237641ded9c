/*
 * Swaps image dimensions and computes element counts that are bounded before they are multiplied.
 * The count check reads only its arguments, so a caller can run it before touching its own
 * storage.
 */
#include <ov/image/ImageBase.h>

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <utility>

namespace ov {

void ImageDimensions::swap(ImageDimensions& other) noexcept
{
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(depth, other.depth);
    std::swap(channels, other.channels);
}

ImageBase::~ImageBase() = default;

void ImageBase::swap(ImageBase& other) noexcept
{
    m_dimensions.swap(other.m_dimensions);
}

std::uint64_t ImageBase::checkedElementCount(
    const ImageDimensions& dimensions, std::size_t bytesPerValue)
{
    const auto invalid = [] { return std::runtime_error("Invalid size parameters"); };

    constexpr std::uint64_t hugeExtent = 65536;
    constexpr std::uint64_t hugeChannels = 1024;
    // 70000 x 70000 x 70000 x 2000 is about 6.9e17, which the overflow test below would accept for
    // one-byte values; only this test refuses it.
    if (dimensions.width > hugeExtent && dimensions.height > hugeExtent
        && dimensions.depth > hugeExtent && dimensions.channels > hugeChannels)
        throw invalid();

    const std::uint64_t counts[]
        = { dimensions.width, dimensions.height, dimensions.depth, dimensions.channels };
    // Zeros are settled before the loop below divides by each count, and a zero beside huge counts
    // gives 0 rather than an error.
    for (const std::uint64_t count : counts)
        if (count == 0)
            return 0;

    // No array can be larger than the largest pointer difference, so that is
    // the limit of the byte count; the element count follows from it.
    const std::uint64_t maxBytes
        = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    const std::uint64_t maxElements = maxBytes / (bytesPerValue == 0 ? 1 : bytesPerValue);
    std::uint64_t elements = 1;
    for (const std::uint64_t count : counts) {
        // Dividing keeps the test itself from wrapping: for 2^32 x 2^32 one-byte values, 2^32
        // exceeds maxElements / 2^32 = 2^31 - 1, so it throws before the product is formed.
        if (elements > maxElements / count)
            throw invalid();
        elements *= count;
    }
    return elements;
}

} // namespace ov
