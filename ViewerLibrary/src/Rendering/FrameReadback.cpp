/*
 * Turns rendered pictures into textures in the form the rest of the library expects. For float
 * pictures, renderToLinearSRGB supplies the matrix that finishFloatReadback applies to each pixel,
 * after turning the rows upside down. 8-bit pictures come as a QImage and are only repacked.
 */
#include <ViewerLibrary/View/Rendering/FrameReadback.h>

#include <lumf/resource/TrichromaticSpace.h>

#include <QImage>

#include <stdexcept>

namespace Libraries::ViewerLibrary::View::Rendering {

Matrix3x3f renderToLinearSRGB(const MIRAVEL::mview::Matrix3f& renderToXyzForRowVectors)
{
    // Row-major storage of the row-vector matrix is the column-vector
    // matrix stored column by column.
    const Matrix3x3f renderToXyz = Matrix3x3f::fromColumns(renderToXyzForRowVectors);
    const Matrix3x3f& srgbToXyz = lumf::resource::TrichromaticSpace::sRGB_D65().rgbToXyz;
    // Applied to a column vector from right to left: render colour to XYZ first, then XYZ to
    // linear sRGB.
    return ov::inverse(srgbToXyz) * renderToXyz;
}

// Works in place. The check comes before the flip, so a picture with fewer than three channels is
// rejected unchanged.
void finishFloatReadback(MIRAVEL::utils::Texture<float>& picture, const Matrix3x3f& conversion)
{
    const std::uint64_t channels = picture.getChannels();
    if (channels < 3)
        throw std::runtime_error("Stride of given range is too small");
    // OpenGL delivers the bottom row first, whereas the picture is wanted from the top.
    picture.flipVertically();
    float* value = picture.getData();
    const std::uint64_t pixels = picture.getElementCount() / channels;
    const float c00 = conversion(0, 0), c01 = conversion(0, 1), c02 = conversion(0, 2);
    const float c10 = conversion(1, 0), c11 = conversion(1, 1), c12 = conversion(1, 2);
    const float c20 = conversion(2, 0), c21 = conversion(2, 1), c22 = conversion(2, 2);
    // Steps by the channel count, so channels beyond the third are skipped and keep their values.
    for (std::uint64_t i = 0; i < pixels; ++i, value += channels) {
        // Copied first, because all three results need the old values and the first assignment
        // already overwrites one.
        const float r = value[0];
        const float g = value[1];
        const float b = value[2];
        value[0] = c00 * r + c01 * g + c02 * b;
        value[1] = c10 * r + c11 * g + c12 * b;
        value[2] = c20 * r + c21 * g + c22 * b;
    }
}

std::shared_ptr<MIRAVEL::utils::Texture<std::uint8_t>> imageToTexture8Bit(const QImage& image)
{
    auto texture = std::make_shared<MIRAVEL::utils::Texture<std::uint8_t>>(
        static_cast<std::uint64_t>(image.width()), static_cast<std::uint64_t>(image.height()), 1,
        3);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::uint8_t* out = texture->getData();
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* line = rgb.constScanLine(y);
        // Copies row by row because QImage pads its scan lines to multiples of four bytes while
        // the texture is packed. At width 5 a row holds 15 bytes of pixels but takes 16 in the
        // image.
        std::copy_n(line, 3 * static_cast<std::size_t>(rgb.width()),
            out + 3 * static_cast<std::size_t>(y) * static_cast<std::size_t>(rgb.width()));
    }
    return texture;
}

} // namespace Libraries::ViewerLibrary::View::Rendering
