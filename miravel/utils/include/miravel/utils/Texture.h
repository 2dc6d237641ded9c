#pragma once

#include <ov/image/Image.h>

#include <cstddef>

namespace MIRAVEL::utils {

/// The program's image type: `ov::Image<T>` without further data. The float
/// instance adds vertical flipping, bilinear sampling, area-weighted (box)
/// reduction and a resize rule combining both; the other instances only
/// carry pixels (unsigned char, unsigned short, bool, half, int, double).
/// A value type that owns its storage; one writer at a time. Resizing throws
/// what `ov::Image::resize` throws; the float operations throw nothing else.
template <typename T> class Texture : public ov::Image<T> {
public:
    using ov::Image<T>::Image;
    Texture() = default;
    Texture(const ov::Image<T>& image)
        : ov::Image<T>(image)
    {
    }
    Texture(ov::Image<T>&& image) noexcept
        : ov::Image<T>(std::move(image))
    {
    }

    /// Turns every layer upside down in place.
    void flipVertically();

    /// True when every pixel equals the first within `tolerance` in every
    /// channel (exactly with 0, so a NaN makes it false); false without
    /// pixels.
    bool isUniform(float tolerance) const;

    /// Writes min(channels, channelLimit) values of the bilinear blend at
    /// (x, y) of `layer` to `out`; texel centres lie at integer coordinates.
    /// Each axis wraps around or clamps to the edge. `layer` must be below
    /// the depth; an empty texture writes nothing.
    void sampleBilinear(float x, float y, float* out, bool wrapX, bool wrapY,
        std::size_t channelLimit, std::size_t layer) const;

    /// Area-weighted reduction to newWidth x newHeight into `target` (which
    /// may be this texture). `weights` (channel 0) scales each source texel;
    /// `sourceExtent` (width, height) tiles the source over a larger area.
    void downsampleBox(std::size_t newWidth, std::size_t newHeight, Texture& target,
        const Texture* weights = nullptr, const std::size_t* sourceExtent = nullptr) const;

    /// Resizes into `target` (which may be this texture): box reduction
    /// where an axis shrinks, bilinear enlargement where one grows.
    void resizeTo(std::size_t newWidth, std::size_t newHeight, Texture& target) const;
};

template <> void Texture<float>::flipVertically();
template <> bool Texture<float>::isUniform(float tolerance) const;
template <>
void Texture<float>::sampleBilinear(float x, float y, float* out, bool wrapX, bool wrapY,
    std::size_t channelLimit, std::size_t layer) const;
template <>
void Texture<float>::downsampleBox(std::size_t newWidth, std::size_t newHeight,
    Texture<float>& target, const Texture<float>* weights, const std::size_t* sourceExtent) const;
template <>
void Texture<float>::resizeTo(
    std::size_t newWidth, std::size_t newHeight, Texture<float>& target) const;

/// Resamples layer 0 of `source` to newWidth x newHeight (one layer, the
/// source's channels) with clamped bilinear sampling at the target texel
/// centres. `target` may be `source`.
void resampleImageBilinear(const Texture<float>& source, std::size_t newWidth,
    std::size_t newHeight, Texture<float>& target);

} // namespace MIRAVEL::utils
