#include "PictureSizeCheck.h"

#include "OwnedBitmap.h"
#include "TextureFileFailure.h"

#include <string>
#include <system_error>

namespace MIRAVEL::utils {

namespace {

/// The most pixels one byte of the file can turn into, for the formats with
/// a known largest expansion; 0 where only the overall maximum applies.
std::uint64_t largestPixelsPerByte(FREE_IMAGE_FORMAT format, unsigned bitsPerPixel)
{
    const std::uint64_t bits = bitsPerPixel == 0 ? 1 : bitsPerPixel;
    switch (format) {
    case FIF_BMP:
        return 128; // RLE: a run of 255 pixels from a packet of two bytes
    case FIF_PNG:
        return 1032 * 8 / bits; // deflate: 258 bytes from a 1-bit length and distance
    case FIF_GIF:
        return 4096; // the longest LZW string from one code
    case FIF_TARGA:
        return 64; // RLE: a run of 128 pixels from a packet of two bytes
    case FIF_PBM:
    case FIF_PGM:
    case FIF_PPM:
        return 1; // text: at least a digit per sample
    case FIF_PBMRAW:
    case FIF_PGMRAW:
    case FIF_PPMRAW:
        return 8 / bits == 0 ? 1 : 8 / bits;
    default:
        return 0;
    }
}

} // namespace

bool isDeclaredPictureSizeSafe(FREE_IMAGE_FORMAT format, const std::filesystem::path& path)
{
    if (!FreeImage_FIFSupportsNoPixels(format)) {
        const char* name = FreeImage_GetFormatFromFIF(format);
        detail::setTextureFileFailure(
            std::string("picture header cannot be read alone: format ") + (name ? name : "?"));
        return false;
    }
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
    if (error) {
        detail::setTextureFileFailure("picture file size unknown: " + error.message());
        return false;
    }
    const OwnedBitmap header { FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS) };
    if (!header) {
        detail::setTextureFileFailure("picture header could not be read");
        return false;
    }
    const std::uint64_t pixels
        = std::uint64_t { FreeImage_GetWidth(header.get()) } * FreeImage_GetHeight(header.get());
    if (pixels > largestPicturePixelCount) {
        detail::setTextureFileFailure("picture pixel count: " + std::to_string(pixels)
            + " (at most " + std::to_string(largestPicturePixelCount) + ")");
        return false;
    }
    const std::uint64_t perByte = largestPixelsPerByte(format, FreeImage_GetBPP(header.get()));
    const std::uint64_t encodable = std::uint64_t { fileSize } * perByte;
    if (perByte != 0 && pixels > encodable) {
        detail::setTextureFileFailure("picture pixel count: " + std::to_string(pixels)
            + " (at most " + std::to_string(encodable) + " for a file of "
            + std::to_string(fileSize) + " bytes)");
        return false;
    }
    return true;
}

} // namespace MIRAVEL::utils
