/*
 * Draws a held preview image as a Qt pixmap. Both drawing methods render the preview to float
 * pixels for the given encoding and illuminant, bring them to the physical aspect ratio and
 * convert them to 8-bit ARGB. Without a target size, pixels are resampled only when their ratio
 * departs from the physical one; with a target size, that size is fitted first. A missing image, a
 * missing encoding or a failed rendering gives a null pixmap.
 */
#include <Libraries/Materials/Thumbnails/Thumbnail.h>

#include <lumf/ImageOrigin.h>
#include <lumf/resource/ColorSpaceNonlinear.h>
#include <lumf/resource/PreviewImage.h>
#include <lumf/resource/TargetColorSpace.h>

#include <QImage>
#include <QRgb>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace Libraries::Materials::Thumbnails {

namespace {

using Texture = MIRAVEL::utils::Texture<float>;

/// The preview rendered in sRGB under the illuminant, rows top first.
std::optional<Texture> render(const lumf::resource::PreviewImage& image,
    const lumf::resource::ColorSpaceNonlinear& encoding,
    const lumf::resource::Illuminant& illuminant)
{
    try {
        const lumf::resource::TargetColorSpace target = lumf::resource::sRGBSpaceForIlluminant(
            illuminant, lumf::resource::TargetColorSpace::exactForSpectral);
        auto [texture, rendered] = image.toDisplayTexture(
            encoding, target, lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT));
        const auto channels = texture.getChannels();
        // Other channel counts are refused because toArgb32Image reads three samples per texel and
        // treats a fourth as alpha.
        if (!rendered || texture.isEmpty() || (channels != 3 && channels != 4))
            return std::nullopt;
        return std::move(texture);
    } catch (const std::exception&) {
        // An illuminant without a white point: nothing to show.
        return std::nullopt;
    }
}

/// `size` fitted to the physical aspect ratio: the side along the
/// physically longer edge stays; without a physical size nothing changes.
QSize fitted(const QSize& size, const lumf::resource::PreviewImage& image)
{
    const double width = image.getSizeMM()[0];
    const double height = image.getSizeMM()[1];
    // One side of zero is enough to make the product zero, which also keeps zero out of the
    // divisors below.
    if (width * height == 0.0)
        return size;
    if (width > height) {
        // For 200 by 200 pixels and 50 by 25 mm, 200 * 25 / 50 gives a height of 100. Very flat
        // images could round to 0, hence the minimum of 1.
        const auto h = static_cast<int>(std::floor(size.width() * height / width + 0.5));
        return { size.width(), std::max(1, h) };
    }
    // Also taken for physically square images, where the height stays and the width follows: 100
    // by 200 pixels become 200 by 200, wider than asked for.
    const auto w = static_cast<int>(std::floor(size.height() * width / height + 0.5));
    return { std::max(1, w), size.height() };
}

// NaN fails the first comparison and becomes 0, like negative values, so the cast stays within 0
// to 255. Adding 0.5 rounds: 0.5 gives 128.
int toByte(float value)
{
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return static_cast<int>(clamped * 255.0f + 0.5f);
}

QPixmap toPixmap(const Texture& texture)
{
    return QPixmap::fromImage(toArgb32Image(texture));
}

Texture resized(const Texture& texture, const QSize& size)
{
    // An unchanged size returns a plain copy and so avoids resampling.
    if (size == QSize(static_cast<int>(texture.getWidth()), static_cast<int>(texture.getHeight())))
        return texture;
    Texture target;
    texture.resizeTo(
        static_cast<std::size_t>(size.width()), static_cast<std::size_t>(size.height()), target);
    return target;
}

} // namespace

QImage toArgb32Image(const Texture& texture)
{
    const int width = static_cast<int>(texture.getWidth());
    const int height = static_cast<int>(texture.getHeight());
    const auto channels = static_cast<std::size_t>(texture.getChannels());
    QImage image(width, height, QImage::Format_ARGB32);
    const float* samples = texture.getData();
    // The sample pointer runs on from row to row without being reset, so the texture must be
    // tightly packed, with its top row first.
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, samples += channels) {
            // Three-channel textures become opaque. Alpha is stored beside unscaled colours, as
            // Format_ARGB32 expects; a premultiplied format would need other values.
            const int alpha = channels == 4 ? toByte(samples[3]) : 255;
            line[x] = qRgba(toByte(samples[0]), toByte(samples[1]), toByte(samples[2]), alpha);
        }
    }
    return image;
}

Thumbnail::Thumbnail(PreviewImagePtr image)
    : m_image(std::move(image))
{
}

// Gives the pixels of the held image, which can differ from the pixmap's width once the aspect
// ratio is corrected; 0 without an image.
std::int32_t Thumbnail::getWidth() const
{
    return m_image ? static_cast<std::int32_t>(m_image->getImage().getWidth()) : 0;
}

std::int32_t Thumbnail::getHeight() const
{
    return m_image ? static_cast<std::int32_t>(m_image->getImage().getHeight()) : 0;
}

QPixmap Thumbnail::toPixmap(
    const EncodingPtr& encoding, const lumf::resource::Illuminant& illuminant) const
{
    if (!m_image || !encoding)
        return {};
    const std::optional<Texture> rendered = render(*m_image, *encoding, illuminant);
    if (!rendered)
        return {};
    const QSize size(
        static_cast<int>(rendered->getWidth()), static_cast<int>(rendered->getHeight()));
    const double renderedRatio = static_cast<double>(size.width()) / std::max(size.height(), 1);
    const double physicalRatio = m_image->getAspectRatio();
    // Small rounding differences are tolerated: 256 by 255 pixels for a square differ by 0.004 and
    // stay, while 256 by 250 differ by 0.024 and become 250 by 250.
    if (std::abs(renderedRatio - physicalRatio) > 0.01)
        return Thumbnails::toPixmap(resized(*rendered, fitted(size, *m_image)));
    // The namespace is spelled out because the member functions of the same name hide the free
    // helper here.
    return Thumbnails::toPixmap(*rendered);
}

QPixmap Thumbnail::toPixmap(const QSize& size, const EncodingPtr& encoding,
    const lumf::resource::Illuminant& illuminant) const
{
    if (!m_image || !encoding)
        return {};
    const std::optional<Texture> rendered = render(*m_image, *encoding, illuminant);
    if (!rendered)
        return {};
    return Thumbnails::toPixmap(resized(*rendered, fitted(size, *m_image)));
}

} // namespace Libraries::Materials::Thumbnails
