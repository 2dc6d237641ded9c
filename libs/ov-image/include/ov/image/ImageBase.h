#pragma once

#include <ov/image/Export.h>
#include <ov/image/ImageDimensions.h>
#include <ov/image/ImageFwd.h>

#include <cstddef>
#include <cstdint>

namespace ov {

/// Value cast types of the image conversions: keep the numeric values, or
/// map the full range of an integer type onto [0, 1] (unsigned) or [-1, 1]
/// (signed).
namespace ValueCast {
inline constexpr int keep = 0;
inline constexpr int normalize = 1;
} // namespace ValueCast

/// An image of width x height x depth pixels with interleaved channels, of an
/// element type fixed by the derived `Image<T>`. Readers hand images over
/// through this base; callers find the element type with a dynamic_cast.
class OV_IMAGE_EXPORT ImageBase {
public:
    virtual ~ImageBase();

    /// A float copy of the pixels. Throws std::invalid_argument for an
    /// unknown cast type (float images ignore it).
    virtual Image<float> convertToFloat(int valueCastType) const = 0;
    /// True when the image holds no pixel storage.
    virtual bool isEmpty() const = 0;
    /// Size of one element in bytes.
    virtual int getBytesPerValue() const = 0;

    const ImageDimensions& getDimensions() const noexcept { return m_dimensions; }
    std::uint64_t getWidth() const noexcept { return m_dimensions.width; }
    std::uint64_t getHeight() const noexcept { return m_dimensions.height; }
    std::uint64_t getDepth() const noexcept { return m_dimensions.depth; }
    std::uint64_t getChannels() const noexcept { return m_dimensions.channels; }

    /// width x height x depth x channels; 0 for an empty image.
    std::uint64_t getElementCount() const noexcept
    {
        return m_dimensions.width * m_dimensions.height * m_dimensions.depth
            * m_dimensions.channels;
    }
    /// Bytes of pixel storage: element count x bytes per value.
    std::uint64_t getPixelByteSize() const
    {
        return getElementCount() * static_cast<std::uint64_t>(getBytesPerValue());
    }

protected:
    ImageBase() = default;
    ImageBase(const ImageBase&) = default;
    ImageBase& operator=(const ImageBase&) = default;

    /// Exchanges the dimensions only; derived classes exchange their storage.
    void swap(ImageBase& other) noexcept;

    /// The element count of `dimensions`, after refusing sizes no image can
    /// have: the four counts all huge together, or an element or byte count
    /// that does not fit in memory arithmetic. Throws std::runtime_error
    /// "Invalid size parameters".
    static std::uint64_t checkedElementCount(
        const ImageDimensions& dimensions, std::size_t bytesPerValue);

    ImageDimensions m_dimensions;
};

} // namespace ov
