#pragma once

#include <lumf/ImageOrigin.h>
#include <lumf/resource/ColorSpaceNonlinear.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/TargetColorSpace.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <miravel/utils/Texture.h>

#include <ov/base/Chromaticity.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace lumf::resource {

/// A small colour picture of a material: float pixels whose colour channels
/// mean what `colorSpec` says, optionally followed by one alpha channel,
/// with the row order (`origin`) and the physical size in millimetres. It
/// turns into display values (`toDisplayTexture`) or into a trichromatic
/// space (`convertToColorSpace`).
///
/// Invariant kept by its builders: the image has as many channels as the
/// colour specification, or one more (alpha). A picture that breaks it is
/// not read beyond its channels; its conversions fail instead.
///
/// Ownership: owns its pixels and shares the immutable colour specification; held by
/// std::shared_ptr (`makePreviewImage`). Thread safety: a value object; the
/// const operations may run on several threads at once. Throws only what
/// the constructors document; the conversions report failure through their
/// flag.
class PreviewImage final {
public:
    using Texture = MIRAVEL::utils::Texture<float>;
    /// Width and height in millimetres.
    using SizeMM = std::array<float, 2>;

    /// Takes over the pixels of `pixels`.
    PreviewImage(Texture&& pixels, const SizeMM& size, const ImageOrigin& imageOrigin,
        ColorSpecPtr spec, const std::optional<ov::Chromaticity>& white = std::nullopt);
    /// `colour` with channel 0 of `alpha` appended as its last channel (one
    /// layer). Throws std::out_of_range "Source image has fewer pixels than
    /// the destination" when `alpha` has fewer pixels than one layer of
    /// `colour`.
    PreviewImage(const Texture& colour, const Texture& alpha, const SizeMM& size,
        const ImageOrigin& imageOrigin, ColorSpecPtr spec,
        const std::optional<ov::Chromaticity>& white = std::nullopt);
    /// A copy of `pixels` without a physical size (0 x 0 mm).
    PreviewImage(const Texture& pixels, const ImageOrigin& imageOrigin, ColorSpecPtr spec,
        const std::optional<ov::Chromaticity>& white = std::nullopt);

    const Texture& getImage() const { return image; }
    const ImageOrigin& getOrigin() const { return origin; }
    const ColorSpecPtr& getColorSpec() const { return colorSpec; }
    const std::optional<ov::Chromaticity>& getWhitePoint() const { return whitePoint; }
    const SizeMM& getSizeMM() const { return sizeMM; }

    /// The image has one channel more than the colour specification.
    bool hasAlpha() const;
    /// Width over height in millimetres; 0 when either is 0.
    double getAspectRatio() const;
    /// (width, height) in pixels shrunk along the shorter physical side to
    /// the physical aspect ratio (at least 1); unchanged without a size.
    std::pair<std::uint32_t, std::uint32_t> fitPixelSize(
        std::uint32_t width, std::uint32_t height) const;

    /// Display values of `encoding` (3 channels, 4 with alpha; alpha
    /// adjusted for compositing over the display), one layer, rows in
    /// `wantedOrigin` when both origins are known. Empty and false when the
    /// colour specification has no transform into the target.
    std::pair<Texture, bool> toDisplayTexture(const ColorSpaceNonlinear& encoding,
        const TargetColorSpace& target, const ImageOrigin& wantedOrigin) const;
    /// Linear values of `target` (3 channels, 4 with alpha), one layer. False,
    /// after the error "Invalid/unsupported color space transformation" on
    /// the "Lumf" channel, when there is no transform.
    std::pair<Texture, bool> convertToColorSpace(
        const TrichromaticSpace& target, const ImageOrigin& wantedOrigin) const;

private:
    /// Channels that carry colour: the colour specification's (the whole image without
    /// one).
    std::size_t colorChannels() const;
    /// Flips `texture` when this picture's rows and the wanted ones are
    /// known and differ.
    void orientRows(Texture& texture, const ImageOrigin& wantedOrigin) const;

    Texture image;
    ImageOrigin origin;
    ColorSpecPtr colorSpec;
    std::optional<ov::Chromaticity> whitePoint;
    SizeMM sizeMM { 0.0f, 0.0f };
};

using PreviewImagePtr = std::shared_ptr<PreviewImage>;

/// A new picture, object and counter in one allocation.
PreviewImagePtr makePreviewImage(PreviewImage::Texture&& pixels, const PreviewImage::SizeMM& size,
    const ImageOrigin& imageOrigin, ColorSpecPtr spec,
    const std::optional<ov::Chromaticity>& white = std::nullopt);

} // namespace lumf::resource
