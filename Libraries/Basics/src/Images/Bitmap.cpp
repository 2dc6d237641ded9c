/*
 * Owns one FreeImage bitmap and offers loading, saving, allocating, scaling, flipping and pixel
 * access on it. New images reach the shared handle m_bitmap through reset, which frees the old
 * one. A null handle is a valid empty state: sizes are 0, pixels read as a default Color, and
 * writes, flips and rescales do nothing. load, save and allocate initialise FreeImage themselves,
 * while the other methods call it only when a handle is present.
 */
#include <Libraries/Basics/Images/Bitmap.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>

#include <miravel/utils/BitmapFileSave.h>

#include <ov/base/PathText.h>

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace Libraries::Basics::Images {

using Exceptions::FileFormatException;
using Exceptions::FilesystemException;
using Exceptions::InternalException;

namespace {

std::wstring pathText(const std::filesystem::path& path)
{
    return ov::path_to_wstring(path.generic_string());
}

std::wstring sizeText(int width, int height)
{
    return std::to_wstring(width) + L" x " + std::to_wstring(height);
}

} // namespace

Bitmap::~Bitmap()
{
    reset();
}

// Takes ownership of the given bitmap. It must not be the one already held, because that one is
// unloaded first.
void Bitmap::reset(FIBITMAP* bitmap)
{
    if (m_bitmap)
        FreeImage_Unload(m_bitmap);
    m_bitmap = bitmap;
}

void Bitmap::load(const std::filesystem::path& path)
{
    MIRAVEL::utils::initialiseFreeImage();
    // The old image goes before anything can fail, so after an exception the object is empty and
    // does not still hold the previous file.
    reset();
    std::error_code error;
    if (!std::filesystem::exists(path, error) || error)
        throw FilesystemException(Exceptions::FileNotFound, path);
    // The library's wide entry points exist on Windows only; the narrow ones
    // take our UTF-8 paths.
    const std::string name = path.generic_string();
    // The content decides the format, and the name is consulted only if the signature is not
    // recognised. A PNG file named photo.jpg is therefore read as PNG.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(name.c_str(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(name.c_str());
    if (format == FIF_UNKNOWN)
        throw FileFormatException(pathText(path), L"File is not a valid image file");
    if (!FreeImage_FIFSupportsReading(format))
        throw FileFormatException(pathText(path), L"The image format is not supported");
    FIBITMAP* loaded = FreeImage_Load(format, name.c_str(), 0);
    if (!loaded)
        throw FilesystemException(Exceptions::FileNotReadable, path);
    reset(loaded);
}

void Bitmap::save(const std::filesystem::path& path) const
{
    MIRAVEL::utils::initialiseFreeImage();
    // When saving, the file name alone decides the format.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.generic_string().c_str());
    if (format == FIF_UNKNOWN)
        throw FileFormatException(pathText(path), L"File is not a valid image file");
    if (!FreeImage_FIFSupportsWriting(format))
        throw FileFormatException(pathText(path), L"The image format is not supported");
    // An empty bitmap ends in the same error as a failed write. The null test comes first so that
    // no null handle is passed on.
    if (!m_bitmap || !MIRAVEL::utils::saveBitmapReplacing(format, m_bitmap, path, 0))
        throw FilesystemException(Exceptions::FileNotWritable, path);
}

void Bitmap::allocate(int width, int height)
{
    MIRAVEL::utils::initialiseFreeImage();
    reset();
    // Sizes of zero or less skip the FreeImage call and share its error path. The 32 bits per
    // pixel leave room for the alpha byte that setPixel writes.
    FIBITMAP* allocated = width > 0 && height > 0 ? FreeImage_Allocate(width, height, 32) : nullptr;
    if (!allocated) {
        throw InternalException(L"Error while allocating " + sizeText(width, height) + L" bitmap");
    }
    reset(allocated);
}

// The result has the requested size in both modes: with keepAspect the image is fitted inside the
// box and the rest is padded.
void Bitmap::rescale(int width, int height, bool keepAspect)
{
    if (!m_bitmap)
        return;
    int targetWidth = width;
    int targetHeight = height;
    if (keepAspect) {
        // The smaller ratio wins so that neither side exceeds the box: 300 x 100 into 100 x 100
        // gives min(1, 1/3), hence 100 x 33.
        const double scale = std::min(
            static_cast<double>(height) / getHeight(), static_cast<double>(width) / getWidth());
        targetWidth = static_cast<int>(std::lround(getWidth() * scale));
        targetHeight = static_cast<int>(std::lround(getHeight() * scale));
    }
    FIBITMAP* rescaled = targetWidth > 0 && targetHeight > 0
        ? FreeImage_Rescale(m_bitmap, targetWidth, targetHeight, FILTER_BICUBIC)
        : nullptr;
    if (!rescaled) {
        throw InternalException(
            L"Error while rescaling bitmap to " + sizeText(targetWidth, targetHeight));
    }
    if (targetWidth < width || targetHeight < height) {
        // Halving rounds down and the opposite side takes the remainder, so the sum is exact: the
        // 67 missing rows of a 100 x 33 image become 33 and 34.
        const int left = std::max(0, (width - targetWidth) / 2);
        const int top = std::max(0, (height - targetHeight) / 2);
        const RGBQUAD transparent {};
        FIBITMAP* enlarged
            = FreeImage_EnlargeCanvas(rescaled, left, top, width - targetWidth - left,
                height - targetHeight - top, &transparent, FI_COLOR_IS_RGBA_COLOR);
        FreeImage_Unload(rescaled);
        if (!enlarged)
            throw InternalException(L"Error while enlarging bitmap to " + sizeText(width, height));
        rescaled = enlarged;
    }
    // Until here m_bitmap was only read, so the exceptions above leave the old image in place.
    reset(rescaled);
}

void Bitmap::flipVertical()
{
    if (m_bitmap)
        FreeImage_FlipVertical(m_bitmap);
}

unsigned Bitmap::getWidth() const
{
    return m_bitmap ? FreeImage_GetWidth(m_bitmap) : 0;
}

unsigned Bitmap::getHeight() const
{
    return m_bitmap ? FreeImage_GetHeight(m_bitmap) : 0;
}

Color Bitmap::getPixel(unsigned x, unsigned y) const
{
    // Zeroed first, so alpha reads as 0 if FreeImage fills in only the colours. Coordinates
    // outside the image and palette images make the call fail, which yields a default Color.
    RGBQUAD pixel {};
    if (!m_bitmap || !FreeImage_GetPixelColor(m_bitmap, x, y, &pixel))
        return {};
    return { pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue, pixel.rgbReserved };
}

void Bitmap::setPixel(unsigned x, unsigned y, const Color& color)
{
    if (!m_bitmap)
        return;
    RGBQUAD pixel;
    // The masks keep the low eight bits and do not clamp: 256 is stored as 0, not 255.
    pixel.rgbRed = static_cast<BYTE>(color.r & 0xFF);
    pixel.rgbGreen = static_cast<BYTE>(color.g & 0xFF);
    pixel.rgbBlue = static_cast<BYTE>(color.b & 0xFF);
    pixel.rgbReserved = static_cast<BYTE>(color.a & 0xFF);
    FreeImage_SetPixelColor(m_bitmap, x, y, &pixel);
}

bool Bitmap::hasAlpha() const
{
    // FreeImage looks at the pixels of a 32-bit image here: if alpha is 255 throughout, the image
    // counts as having none.
    return m_bitmap && FreeImage_GetColorType(m_bitmap) == FIC_RGBALPHA;
}

} // namespace Libraries::Basics::Images
