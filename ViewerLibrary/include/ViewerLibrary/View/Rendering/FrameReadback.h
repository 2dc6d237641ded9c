#pragma once

#include <ViewerLibrary/View/Basics/MatrixHelpers.h>

#include <miravel/mview/Matrix3.h>
#include <miravel/utils/Texture.h>

#include <cstdint>
#include <memory>

class QImage;

/// The frame of a view as a picture for screenshots: the HDR result as
/// linear sRGB floats, or the shown frame in 8 bits; both 3 channels, top
/// row first.
namespace Libraries::ViewerLibrary::View::Rendering {

/// C = P^-1 * S: render space to linear sRGB with D65 white, for column
/// vectors; S is the render settings' colour matrix (kept for row vectors)
/// and P sRGB's RGB-to-XYZ matrix.
Matrix3x3f renderToLinearSRGB(const MIRAVEL::mview::Matrix3f& renderToXyzForRowVectors);

/// The CPU part of the float readback: turns the picture (rows bottom-up,
/// as GL gives them) top row first and each pixel's first three values v
/// into C * v. Throws std::runtime_error "Stride of given range is too
/// small" for fewer than three channels.
void finishFloatReadback(MIRAVEL::utils::Texture<float>& picture, const Matrix3x3f& conversion);

/// The GL part: resolves (blits) `sourceFramebuffer` of width x height into
/// a new RGB32F texture and reads it back, rows bottom-up; then binds
/// `restoreFramebuffer` for drawing and reading. Each step is checked and
/// throws std::runtime_error naming it; the GL objects are released on the
/// way out. Needs the view's context current.
MIRAVEL::utils::Texture<float> readFramebufferRGB32F(
    unsigned int sourceFramebuffer, int width, int height, unsigned int restoreFramebuffer);

/// The shown frame's red, green and blue, alpha dropped.
std::shared_ptr<MIRAVEL::utils::Texture<std::uint8_t>> imageToTexture8Bit(const QImage& image);

} // namespace Libraries::ViewerLibrary::View::Rendering
