#pragma once

#include <ov/image/ImageBase.h>
#include <ov/image/ImageDimensions.h>
#include <ov/image/LargeBlock.h>

#include <ov/image/Half.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace ov {

/// A dense image of elements of type T (unsigned 8/16/32-bit, signed 32-bit,
/// bool, Imath::half, float or double). Element (x, y, z, c) lies at index
/// ((z * height + y) * width + x) * channels + c: channels innermost, then x,
/// then y, then z. Newly allocated pixels are zero. A value type: copies are
/// deep; moving swaps. Not thread-safe for concurrent writes.
template <typename T> class Image : public ImageBase {
public:
    using value_type = T;

    /// An empty image.
    Image() = default;
    /// An image of the given size, zero-filled (see resize).
    explicit Image(const ImageDimensions& dimensions) { resize(dimensions); }
    Image(std::uint64_t width, std::uint64_t height, std::uint64_t depth, std::uint64_t channels)
        : Image(ImageDimensions { width, height, depth, channels })
    {
    }

    Image(const Image& other)
        : Image()
    {
        *this = other;
    }
    Image(Image&& other) noexcept
        : Image()
    {
        swap(other);
    }
    ~Image() override = default;

    /// Deep copy; keeps this image's storage when the sizes are equal.
    Image& operator=(const Image& other)
    {
        if (this == &other)
            return *this;
        resize(other.m_dimensions);
        if (m_pixels && other.m_pixels)
            std::copy_n(
                other.m_pixels.get(), static_cast<std::size_t>(getElementCount()), m_pixels.get());
        return *this;
    }
    /// Swaps: `other` receives this image's former content.
    Image& operator=(Image&& other) noexcept
    {
        swap(other);
        return *this;
    }

    /// Exchanges dimensions and pixel storage.
    void swap(Image& other) noexcept
    {
        ImageBase::swap(other);
        m_pixels.swap(other.m_pixels);
    }

    /// Equal dimensions keep the pixels. Any other size drops them; a size
    /// with a zero count leaves the image empty with all dimensions 0, others
    /// get zero-filled storage. Throws std::runtime_error "Invalid size
    /// parameters" for sizes no image can have, std::bad_alloc when memory
    /// runs out (the image is then empty).
    void resize(const ImageDimensions& dimensions)
    {
        if (dimensions == m_dimensions)
            return;
        resizeForOverwrite(dimensions);
        std::fill_n(m_pixels.get(), static_cast<std::size_t>(getElementCount()), T(0));
    }

    /// resize without the zero fill, for callers that write every element
    /// before reading any: new storage holds indeterminate values. Kept
    /// storage (equal dimensions) keeps its pixels. Throws as resize.
    void resizeForOverwrite(const ImageDimensions& dimensions)
    {
        const std::uint64_t elementCount = checkedElementCount(dimensions, sizeof(T));
        if (dimensions == m_dimensions)
            return;
        clear();
        if (elementCount == 0)
            return;
        m_pixels = makeLargeArrayForOverwrite<T>(static_cast<std::size_t>(elementCount));
        m_dimensions = dimensions;
    }

    /// Releases the storage; all dimensions become 0.
    void clear() noexcept
    {
        m_pixels.reset();
        m_dimensions = ImageDimensions {};
    }

    Image<float> convertToFloat(int valueCastType) const override;
    bool isEmpty() const noexcept override { return !m_pixels; }
    int getBytesPerValue() const noexcept override { return static_cast<int>(sizeof(T)); }

    /// The pixel array (getElementCount() elements), null when empty.
    T* getData() noexcept { return m_pixels.get(); }
    const T* getData() const noexcept { return m_pixels.get(); }

    /// Position of element (x, y, z, c) in getData(); not range-checked.
    std::uint64_t getElementIndex(
        std::uint64_t x, std::uint64_t y, std::uint64_t z, std::uint64_t c) const noexcept
    {
        return ((z * m_dimensions.height + y) * m_dimensions.width + x) * m_dimensions.channels + c;
    }
    /// The first channel of texel (x, y) of layer `layer`; not range-checked.
    T* texel(std::uint64_t x, std::uint64_t y, std::uint64_t layer) noexcept
    {
        return m_pixels.get() + getElementIndex(x, y, layer, 0);
    }
    const T* texel(std::uint64_t x, std::uint64_t y, std::uint64_t layer) const noexcept
    {
        return m_pixels.get() + getElementIndex(x, y, layer, 0);
    }
    /// Element (x, y, z, c); not range-checked.
    T& operator()(std::uint64_t x, std::uint64_t y, std::uint64_t z, std::uint64_t c) noexcept
    {
        return m_pixels[getElementIndex(x, y, z, c)];
    }
    const T& operator()(
        std::uint64_t x, std::uint64_t y, std::uint64_t z, std::uint64_t c) const noexcept
    {
        return m_pixels[getElementIndex(x, y, z, c)];
    }

private:
    // Large images are read straight into their storage: see LargeBlock.h.
    LargeArray<T> m_pixels;
};

template <typename T> void swap(Image<T>& a, Image<T>& b) noexcept
{
    a.swap(b);
}

namespace detail {

[[noreturn]] inline void throwInvalidValueCastType()
{
    throw std::invalid_argument("invalid value cast type");
}

inline void checkValueCastType(int valueCastType)
{
    if (valueCastType != ValueCast::keep && valueCastType != ValueCast::normalize)
        throwInvalidValueCastType();
}

/// One element as float: integers may be normalised by their largest value
/// (in double precision); everything else keeps its value. A signed type's
/// lowest value lies one step beyond -max, so its quotient is held at -1.
template <typename T> float elementToFloat(T value, int valueCastType)
{
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (valueCastType == ValueCast::normalize) {
            const double quotient
                = static_cast<double>(value) / static_cast<double>(std::numeric_limits<T>::max());
            return static_cast<float>(std::max(quotient, -1.0));
        }
    }
    return static_cast<float>(value);
}

/// Truncates a non-negative double to 16 bits, saturating out-of-range
/// values and mapping NaN to 0.
inline std::uint16_t saturateToUInt16(double value)
{
    if (!(value >= 0.0))
        return 0;
    if (value >= 65535.0)
        return 65535;
    return static_cast<std::uint16_t>(value);
}

} // namespace detail

template <typename T> Image<float> Image<T>::convertToFloat(int valueCastType) const
{
    Image<float> result(m_dimensions);
    const auto count = static_cast<std::size_t>(getElementCount());
    if constexpr (std::is_same_v<T, float>) {
        if (m_pixels)
            std::copy_n(m_pixels.get(), count, result.getData());
    } else {
        detail::checkValueCastType(valueCastType);
        float* out = result.getData();
        for (std::size_t i = 0; i < count; ++i)
            out[i] = detail::elementToFloat(m_pixels[i], valueCastType);
    }
    return result;
}

/// Converts float pixels to unsigned 16-bit, as image writers store them.
/// ValueCast::keep rounds each value (value + 0.5, truncated; values outside
/// 0..65535 saturate, NaN gives 0); ValueCast::normalize clamps to [0, 1] and
/// scales by 65535. Other cast types throw std::invalid_argument.
inline Image<std::uint16_t> convertToUInt16(const Image<float>& source, int valueCastType)
{
    detail::checkValueCastType(valueCastType);
    Image<std::uint16_t> result(source.getDimensions());
    const auto count = static_cast<std::size_t>(source.getElementCount());
    const float* in = source.getData();
    std::uint16_t* out = result.getData();
    for (std::size_t i = 0; i < count; ++i) {
        double value = in[i];
        if (valueCastType == ValueCast::normalize)
            value = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0) * 65535.0;
        out[i] = detail::saturateToUInt16(value + 0.5);
    }
    return result;
}

} // namespace ov
