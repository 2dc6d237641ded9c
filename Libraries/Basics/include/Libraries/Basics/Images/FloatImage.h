#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

namespace MIRAVEL::utils {
template <typename T> class Texture;
}

namespace Libraries::Basics::Images {

class Bitmap;

/// The alpha channel chosen by position of the first "A" (channel 3 without
/// one).
struct DefaultAlphaChannel { };
/// A channel by name, by index, or the default alpha channel.
using ChannelSelector = std::variant<QString, int, DefaultAlphaChannel>;

/// A float picture read from an OpenEXR file with its channel names, turned
/// into an 8-bit picture with exposure and gamma: each colour is
/// clamp(sample x exposure, 0, 1) ^ (1 / gamma) x 255, truncated; alpha is
/// clamp(sample, 0, 1) x 255, truncated; a NaN sample gives 0. The first
/// texture row is the top row. Not copyable; one thread at a time.
class FloatImage final {
public:
    FloatImage();
    ~FloatImage();
    FloatImage(const FloatImage&) = delete;
    FloatImage& operator=(const FloatImage&) = delete;

    /// Throws FilesystemException code 5 (not readable) when the file cannot
    /// be read as a float OpenEXR picture.
    void load(const std::filesystem::path& path);
    const MIRAVEL::utils::Texture<float>& texture() const noexcept { return *m_texture; }
    MIRAVEL::utils::Texture<float>& texture() noexcept { return *m_texture; }
    const QStringList& channelNames() const noexcept { return m_channelNames; }
    void setChannelNames(const QStringList& names) { m_channelNames = names; }

    /// The channel the selector names, when it is below the channel count.
    std::optional<int> channelIndex(const ChannelSelector& selector) const;
    /// ARGB32 with an alpha channel, RGB32 without. Throws InternalException
    /// "Unsupported EXR format" when "R", "G" or "B" is missing.
    QImage toQImage(double exposure, double gamma, const ChannelSelector& alpha) const;
    /// The same picture as a bitmap, top row at scanline 0.
    std::shared_ptr<Bitmap> toBitmap(
        double exposure, double gamma, const ChannelSelector& alpha) const;

private:
    std::unique_ptr<MIRAVEL::utils::Texture<float>> m_texture;
    QStringList m_channelNames;
};

} // namespace Libraries::Basics::Images
