/*
 * Holds a picture with its colour specification, physical size and row order, and converts it for
 * a display or into another trichromatic space. The colour channels come first and an alpha
 * channel follows them; hasAlpha works out its presence from the channel counts, and both
 * conversions rely on that. Each conversion fills a new texture, carries alpha over separately
 * from the colour transform and puts the rows in the wanted order last. On failure it returns an
 * empty texture with a false flag, and the stored image stays as it was.
 */
#include <lumf/resource/PreviewImage.h>

#include "LumfLog.h"
#include "WavelengthMatching.h"

#include <lumf/resource/CopyImageChannels.h>
#include <lumf/resource/DisplayConversion.h>
#include <lumf/resource/SpectralProjectionSpec.h>

#include <ov/color/ColorTransform.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace lumf::resource {

namespace {

constexpr float kInverseGamma = 1.0f / 2.2f;
constexpr float kGamma = 2.2f;

float clampedToUnit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

/// Display alpha for compositing in the display's gamma: the colour grows
/// where the pixel is partly transparent so that it stays visible over the
/// background; transparent pixels keep their colour, opaque ones keep both.
void adjustAlpha(float* pixel)
{
    const float brightest = clampedToUnit(std::max({ pixel[0], pixel[1], pixel[2] }));
    const float a = clampedToUnit(pixel[3]);
    const float p = std::pow(a, kInverseGamma);
    const float covered = (1.0f - a) * (1.0f - a) + a * std::pow(brightest, kGamma);
    // For a brightest channel of 0.2 and an alpha of 0.5, `p` is about 0.73 and `covered` about
    // 0.26, which gives a display alpha of about 0.60 and a scale of about 1.22. For an opaque
    // pixel the two powers cancel, and both results are 1.
    const float displayAlpha
        = clampedToUnit(1.0f - std::pow(covered, kInverseGamma) + brightest * p);
    // A fully transparent pixel has both `p` and `displayAlpha` at 0, and their quotient would be
    // NaN.
    const float scale = displayAlpha > std::numeric_limits<float>::min() ? p / displayAlpha : 1.0f;
    for (std::size_t c = 0; c < 3; ++c)
        pixel[c] *= scale;
    pixel[3] = displayAlpha;
}

/// The first `pixels` pixels of `image`, all its channels per pixel.
ov::StridedRange<const float*> pixelRange(const ov::Image<float>& image, std::size_t pixels)
{
    // The stride spans all channels, so a transform that reads only the colour channels steps over
    // a trailing alpha.
    const std::size_t stride = image.getChannels();
    return { image.getData(), stride, image.getData() + pixels * stride };
}

// The range carries no end of its own, so the texture must have room for as many pixels as the
// input range supplies.
ov::StridedOpenRange<float*> openRange(ov::Image<float>& image)
{
    return { image.getData(), image.getChannels() };
}

void logUnsupportedTransformation()
{
    LUMF_LOG(error) << L"Invalid/unsupported color space transformation";
}

} // namespace

PreviewImage::PreviewImage(Texture&& pixels, const SizeMM& size, const ImageOrigin& imageOrigin,
    ColorSpecPtr spec, const std::optional<ov::Chromaticity>& white)
    : image(std::move(pixels))
    , origin(imageOrigin)
    , colorSpec(std::move(spec))
    , whitePoint(white)
    , sizeMM(size)
{
}

// Joins colour and a separate alpha into one texture, with alpha behind the colour as hasAlpha
// expects it. Width and height are those of `colour`, and only the first channel of `alpha` is
// used.
PreviewImage::PreviewImage(const Texture& colour, const Texture& alpha, const SizeMM& size,
    const ImageOrigin& imageOrigin, ColorSpecPtr spec, const std::optional<ov::Chromaticity>& white)
    : origin(imageOrigin)
    , colorSpec(std::move(spec))
    , whitePoint(white)
    , sizeMM(size)
{
    const std::size_t colourChannels = colour.getChannels();
    Texture combined(colour.getWidth(), colour.getHeight(), 1, colourChannels + 1);
    copyImageChannels(combined, 0, 0, colourChannels, colour);
    copyImageChannels(combined, colourChannels, 0, 1, alpha);
    image = std::move(combined);
}

PreviewImage::PreviewImage(const Texture& pixels, const ImageOrigin& imageOrigin, ColorSpecPtr spec,
    const std::optional<ov::Chromaticity>& white)
    : image(pixels)
    , origin(imageOrigin)
    , colorSpec(std::move(spec))
    , whitePoint(white)
{
}

// Without a colour specification every channel counts as colour.
std::size_t PreviewImage::colorChannels() const
{
    return colorSpec ? colorSpec->getNumChannels() : image.getChannels();
}

// True only for exactly one channel more than the colour space has: a four-channel image with a
// three-channel specification has alpha, a five-channel one does not. Without a specification the
// answer is false.
bool PreviewImage::hasAlpha() const
{
    return colorSpec && colorSpec->getNumChannels() + 1 == image.getChannels();
}

double PreviewImage::getAspectRatio() const
{
    // Either side being zero leaves the ratio undefined; 0 tells the caller so and avoids a
    // division by zero.
    if (sizeMM[0] * sizeMM[1] == 0.0f)
        return 0.0;
    return sizeMM[0] / sizeMM[1];
}

// Keeps the pixel count along the longer physical side and recomputes the other. A picture of 200
// x 100 mm fitted into 50 x 50 pixels gives 50 x 25. Without a physical size the request is
// returned unchanged.
std::pair<std::uint32_t, std::uint32_t> PreviewImage::fitPixelSize(
    std::uint32_t width, std::uint32_t height) const
{
    if (sizeMM[0] * sizeMM[1] == 0.0f)
        return { width, height };
    // Truncated after rounding, at least one pixel and no more than the type
    // holds (a negative or extreme physical size must not wrap around).
    const auto toPixels = [](double value) {
        const double rounded = std::floor(value + 0.5);
        // Written as a negation so that NaN, which fails every comparison, also ends up as one
        // pixel.
        if (!(rounded >= 1.0))
            return std::uint32_t { 1 };
        // The limit is tested before the cast, because converting a double beyond the integer's
        // range is undefined.
        return rounded >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())
            ? std::numeric_limits<std::uint32_t>::max()
            : static_cast<std::uint32_t>(rounded);
    };
    const double widthMM = sizeMM[0];
    const double heightMM = sizeMM[1];
    if (widthMM > heightMM)
        height = toPixels(width * heightMM / widthMM);
    else
        width = toPixels(height * widthMM / heightMM);
    return { width, height };
}

void PreviewImage::orientRows(Texture& texture, const ImageOrigin& wantedOrigin) const
{
    // An unknown origin on either side leaves the rows alone, since there is nothing to tell
    // whether they need turning.
    if (origin.isKnownValue() && wantedOrigin.isKnownValue() && origin != wantedOrigin)
        texture.flipVertically();
}

std::pair<PreviewImage::Texture, bool> PreviewImage::toDisplayTexture(
    const ColorSpaceNonlinear& encoding, const TargetColorSpace& target,
    const ImageOrigin& wantedOrigin) const
{
    const bool alpha = hasAlpha();
    Texture display(image.getWidth(), image.getHeight(), 1, alpha ? 4 : 3);
    const std::size_t pixels = image.getWidth() * image.getHeight();
    const ov::StridedRange<const float*> input = pixelRange(image, pixels);
    // With a white point of its own the picture goes through XYZ, and `target` is not used on that
    // path.
    const bool converted = whitePoint
        ? transformToColorSpaceNonlinearViaXYZ(
            encoding, input, openRange(display), colorSpec, whitePoint, detail::kWavelengthMatching)
        : transformToColorSpaceNonlinear(
            encoding, input, openRange(display), colorSpec, target, detail::kWavelengthMatching);
    if (!converted)
        return { Texture {}, false };

    if (alpha) {
        // Alpha is copied after the colour conversion, which does not supply it, and must be in
        // place before adjustAlpha reads the fourth channel.
        copyImageChannels(display, 3, colorChannels(), 1, image);
        // Pictures with a white of their own are shown as they are.
        if (!whitePoint) {
            float* pixel = display.getData();
            for (std::size_t p = 0; p < pixels; ++p, pixel += 4)
                adjustAlpha(pixel);
        }
    }
    orientRows(display, wantedOrigin);
    return { std::move(display), true };
}

std::pair<PreviewImage::Texture, bool> PreviewImage::convertToColorSpace(
    const TrichromaticSpace& target, const ImageOrigin& wantedOrigin) const
{
    const SpectralProjectionSpecPtr projection
        = SpectralProjectionSpec::fromTrichromaticSpace(target, false);
    // A missing specification, a missing projection and a pair of spaces without a route all end
    // in a null transform, and so in the one log message at the end.
    const ov::ColorTransformPtr transform = colorSpec && projection
        ? colorSpec->makeTransformToProjection(*projection, detail::kWavelengthMatching)
        : ov::ColorTransformPtr {};
    if (transform) {
        const bool alpha = hasAlpha();
        const std::size_t targetChannels = projection->getNumChannels();
        Texture converted(image.getWidth(), image.getHeight(), 1, targetChannels + (alpha ? 1 : 0));
        const std::size_t pixels = image.getWidth() * image.getHeight();
        try {
            // Pixels narrower than the transform's input would be read past
            // their end.
            pixelRange(image, pixels).requireStride(transform->getNumberOfInputChannels());
            openRange(converted).requireStride(transform->getNumberOfOutputChannels());
            transform->apply(pixelRange(image, pixels), openRange(converted));
            if (alpha) {
                // The smaller index is taken on both sides, so that neither can point past the
                // last channel of its pixel.
                const std::size_t from
                    = std::min<std::size_t>(image.getChannels() - 1, colorSpec->getNumChannels());
                const std::size_t to
                    = std::min<std::size_t>(converted.getChannels() - 1, targetChannels);
                copyImageChannels(converted, to, from, 1, image);
            }
            orientRows(converted, wantedOrigin);
            return { std::move(converted), true };
        } catch (const std::exception&) {
            // Reported below like a missing transform.
        }
    }
    logUnsupportedTransformation();
    return { Texture {}, false };
}

PreviewImagePtr makePreviewImage(PreviewImage::Texture&& pixels, const PreviewImage::SizeMM& size,
    const ImageOrigin& imageOrigin, ColorSpecPtr spec, const std::optional<ov::Chromaticity>& white)
{
    return std::make_shared<PreviewImage>(
        std::move(pixels), size, imageOrigin, std::move(spec), white);
}

} // namespace lumf::resource
