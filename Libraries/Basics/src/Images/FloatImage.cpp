/*
 * Loads a floating-point image and converts it to 8-bit form for display. load fills the texture
 * and the channel names, channelIndex maps a name or number to a position within a pixel's
 * samples, and toQImage uses those positions to pick red, green, blue and alpha. toBitmap builds
 * on toQImage, so both outputs share the same exposure, gamma and alpha handling.
 */
#include <Libraries/Basics/Images/FloatImage.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Images/Bitmap.h>

#include "GammaBytes.h"

#include <miravel/utils/ImageHeader.h>
#include <miravel/utils/ImageWithHeader.h>
#include <miravel/utils/Texture.h>

#include <QRgb>

#include <exception>

namespace Libraries::Basics::Images {

using Exceptions::FilesystemException;
using Exceptions::InternalException;

// The texture exists from the start because load and the conversions dereference it without a null
// check.
FloatImage::FloatImage()
    : m_texture(std::make_unique<MIRAVEL::utils::Texture<float>>())
{
}

FloatImage::~FloatImage() = default;

void FloatImage::load(const std::filesystem::path& path)
{
    MIRAVEL::utils::ImageHeader header;
    bool read = false;
    try {
        read = MIRAVEL::utils::readImageWithHeader(path, *m_texture, &header);
    } catch (const std::exception&) {
        // Unopenable files and the OpenEXR library's own errors alike: the
        // user learns that the file could not be read.
        read = false;
    }
    if (!read)
        throw FilesystemException(Exceptions::FileNotReadable, path);
    // The order matters: a name's position in this list is used as the channel's offset within
    // each pixel.
    m_channelNames.clear();
    for (const std::string& name : header.channelNames)
        m_channelNames.push_back(QString::fromStdString(name));
}

// Gives no value for an unknown name, a negative number or an index beyond the texture's channels.
// Callers decide whether that is an error or just means no alpha.
std::optional<int> FloatImage::channelIndex(const ChannelSelector& selector) const
{
    std::optional<int> index;
    if (const QString* name = std::get_if<QString>(&selector)) {
        const int position = m_channelNames.indexOf(*name);
        if (position >= 0)
            index = position;
    } else if (const int* number = std::get_if<int>(&selector)) {
        if (*number >= 0)
            index = *number;
    } else {
        // Without an explicit name or number, the channel called A is taken, otherwise the fourth.
        // With only R, G and B, index 3 fails the check below against 3 channels, so the image
        // counts as opaque.
        const int position = m_channelNames.indexOf(QStringLiteral("A"));
        index = position >= 0 ? position : 3;
    }
    if (index && static_cast<std::uint64_t>(*index) >= m_texture->getChannels())
        return std::nullopt;
    return index;
}

QImage FloatImage::toQImage(double exposure, double gamma, const ChannelSelector& alpha) const
{
    const std::optional<int> red = channelIndex(QStringLiteral("R"));
    const std::optional<int> green = channelIndex(QStringLiteral("G"));
    const std::optional<int> blue = channelIndex(QStringLiteral("B"));
    // Colours are looked up by name only, so an image lacking R, G or B is refused, whereas a
    // missing alpha channel is accepted.
    if (!red || !green || !blue)
        throw InternalException(L"Unsupported EXR format");
    const std::optional<int> alphaChannel = channelIndex(alpha);

    const int width = static_cast<int>(m_texture->getWidth());
    const int height = static_cast<int>(m_texture->getHeight());
    const std::size_t channels = m_texture->getChannels();
    QImage image(width, height, alphaChannel ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Built once for the whole image because its constructor fills a table. With exposure 2 and
    // gamma 1, a sample of 0.25 becomes 0.5 x 255, cut to 127.
    const GammaBytes colourByte(exposure, gamma);
    const float* samples = m_texture->getData();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Samples are interleaved without row padding: row 2 of an image 4 wide with 3 channels
        // starts at 2 x 4 x 3 = 24. The cast comes first so that the product is not computed in
        // int.
        const float* row = samples + static_cast<std::size_t>(y) * width * channels;
        for (int x = 0; x < width; ++x, row += channels) {
            // Alpha is coverage, not light, so exposure and gamma are not applied to it.
            const int a = alphaChannel ? alphaByte(row[*alphaChannel]) : 255;
            line[x]
                = qRgba(colourByte(row[*red]), colourByte(row[*green]), colourByte(row[*blue]), a);
        }
    }
    return image;
}

std::shared_ptr<Bitmap> FloatImage::toBitmap(
    double exposure, double gamma, const ChannelSelector& alpha) const
{
    const QImage image = toQImage(exposure, gamma, alpha);
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->allocate(
        static_cast<int>(m_texture->getWidth()), static_cast<int>(m_texture->getHeight()));
    // True only if toQImage found an alpha channel, since it selects the image format by that.
    // Otherwise 255 is written so that the 32-bit bitmap is opaque.
    const bool withAlpha = image.hasAlphaChannel();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            bitmap->setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y),
                { qRed(pixel), qGreen(pixel), qBlue(pixel), withAlpha ? qAlpha(pixel) : 255 });
        }
    }
    return bitmap;
}

} // namespace Libraries::Basics::Images
