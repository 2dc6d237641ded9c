#pragma once

#include <Libraries/Materials/Thumbnails/ThumbnailTypes.h>

#include <lumf/resource/ColorSpecEnumerations.h>

#include <QImage>
#include <QPixmap>
#include <QSize>

#include <cstdint>
#include <memory>

namespace lumf::resource {
class ColorSpaceNonlinear;
class PreviewImage;
} // namespace lumf::resource
namespace MIRAVEL::utils {
template <typename T> class Texture;
}

namespace Libraries::Materials::Thumbnails {

/// A small preview picture of a material with what is known of how it was
/// made, shown as a pixmap corrected to its physical aspect ratio. Held by
/// std::shared_ptr; the preview image is shared. A value once made; the
/// pixmap operations run on the GUI thread.
class Thumbnail final {
public:
    using PreviewImagePtr = std::shared_ptr<lumf::resource::PreviewImage>;
    using EncodingPtr = std::shared_ptr<const lumf::resource::ColorSpaceNonlinear>;

    /// "Default", nothing known of how it was made.
    explicit Thumbnail(PreviewImagePtr image);

    std::int32_t getWidth() const;
    std::int32_t getHeight() const;
    const PreviewImagePtr& getImage() const noexcept { return m_image; }

    /// The preview in sRGB under `illuminant`, through the display
    /// `encoding`, at its own pixel size fitted to its physical aspect
    /// ratio when the two differ by more than 0.01. Null when the preview
    /// cannot be rendered.
    QPixmap toPixmap(
        const EncodingPtr& encoding, const lumf::resource::Illuminant& illuminant) const;
    /// The same at `size` fitted to the physical aspect ratio (kept along
    /// the physically longer side).
    QPixmap toPixmap(const QSize& size, const EncodingPtr& encoding,
        const lumf::resource::Illuminant& illuminant) const;

    EThumbnailType type { EThumbnailType::Default };
    EIlluminationType illumination;
    ERenderingTechnique technique;
    CreatorInfo creatorInfo;
    bool hasPreviewImageParameters = true;

private:
    PreviewImagePtr m_image;
};

using ThumbnailPtr = std::shared_ptr<Thumbnail>;

/// Display values of 3 or 4 channels (rows top first) as an ARGB32 picture:
/// each value clamped to [0, 1], times 255, plus 0.5, truncated; alpha 255
/// without a fourth channel. One pass over the rows through scanLine.
QImage toArgb32Image(const MIRAVEL::utils::Texture<float>& texture);

} // namespace Libraries::Materials::Thumbnails
