/*
 * Moves pictures between files and interleaved textures through FreeImage. A load picks a format,
 * checks the declared size, decodes, and converts into a local texture that is then swapped into
 * the caller's; a save picks a format from the extension, fills a bitmap and passes it to
 * saveBitmapReplacing. FreeImage keeps the bottom scanline first, so both directions flip the rows
 * to hold row 0 at the top. Refusals return false with a reason left through
 * setTextureFileFailure, which loads and saves clear at their start, while an unsupported channel
 * count throws.
 */
#include <miravel/utils/BitmapFileSave.h>
#include <miravel/utils/TextureFiles.h>
#include <miravel/utils/UtilsError.h>

#include "OwnedBitmap.h"
#include "PictureSizeCheck.h"
#include "TextureFileFailure.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::utils {

namespace {

// The library's wide-character entry points exist on Windows only; elsewhere
// its narrow ones take our UTF-8 paths unchanged.
FREE_IMAGE_FORMAT formatForLoading(const std::filesystem::path& path)
{
    // The file's leading bytes decide first and the name is a fallback, so a PNG file named as a
    // JPEG still loads as PNG.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return FIF_UNKNOWN;
    return format;
}

/// Rows of a bitmap as the texture sees them: row 0 is the last scanline.
template <typename T> class RowWriter {
public:
    // Sizes the texture at once, which discards what it held; conversions therefore settle whether
    // they can handle the bitmap before constructing one. The texture is held by reference and
    // must outlive the writer.
    RowWriter(Texture<T>& texture, std::size_t width, std::size_t height, std::size_t channels)
        : m_texture(texture)
    {
        texture.resize({ width, height, 1, channels });
    }
    // Points at channel 0 of row r; the callers walk on from there through the whole row. Resizing
    // the texture invalidates the pointer.
    T* row(std::size_t r) { return &m_texture(0, r, 0, 0); }

private:
    Texture<T>& m_texture;
};

// Greyscale bitmaps, whose stored values are brightness itself or its inverse, so they can be read
// without the palette.
bool isMonochromeColourType(FREE_IMAGE_COLOR_TYPE type)
{
    return type == FIC_MINISBLACK || type == FIC_MINISWHITE;
}

// Maps 0 to 255 onto 0.0 to 1.0 for float textures, so 51 becomes 0.2; byte textures take the
// value as it is.
template <typename T> T fromByte(BYTE value)
{
    if constexpr (std::is_same_v<T, float>)
        return static_cast<float>(value) / 255.0f;
    else
        return value;
}

/// Expands one scanline of a 1-, 4-, 8- or 16-bit bitmap to 24-bit BGR.
bool expandTo24(FIBITMAP* bitmap, unsigned bpp, BYTE* source, BYTE* target, unsigned width)
{
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    switch (bpp) {
    case 1:
        if (!palette)
            return false;
        FreeImage_ConvertLine1To24(target, source, static_cast<int>(width), palette);
        return true;
    case 4:
        if (!palette)
            return false;
        FreeImage_ConvertLine4To24(target, source, static_cast<int>(width), palette);
        return true;
    case 8:
        if (!palette)
            return false;
        FreeImage_ConvertLine8To24(target, source, static_cast<int>(width), palette);
        return true;
    case 16:
        // 16-bit pixels carry no palette; the colour masks tell 5-5-5 from 5-6-5 packing, and
        // anything that is not exactly 5-5-5 is read as 5-6-5.
        if (FreeImage_GetRedMask(bitmap) == FI16_555_RED_MASK
            && FreeImage_GetGreenMask(bitmap) == FI16_555_GREEN_MASK
            && FreeImage_GetBlueMask(bitmap) == FI16_555_BLUE_MASK)
            FreeImage_ConvertLine16To24_555(target, source, static_cast<int>(width));
        else
            FreeImage_ConvertLine16To24_565(target, source, static_cast<int>(width));
        return true;
    default:
        return false;
    }
}

// Takes three routes: greyscale of 1 or 8 bits gives one channel, 24 and 32 bits give three or
// four, and the remaining palette and 16-bit layouts expand to three. On false the texture is
// either untouched or cleared, so no half-converted picture is left in it.
template <typename T>
bool convertStandardBitmap(FIBITMAP* bitmap, Texture<T>& texture, bool dropAlpha)
{
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    const FREE_IMAGE_COLOR_TYPE colourType = FreeImage_GetColorType(bitmap);
    // XOR with 255 turns v into 255 - v, so in a min-is-white bitmap a stored 0 becomes 255; XOR
    // with 0 changes nothing.
    const BYTE invertMask = colourType == FIC_MINISWHITE ? 255 : 0;

    if ((bpp == 1 || bpp == 8) && isMonochromeColourType(colourType)) {
        // One-bit greyscale loads into float textures only; a byte texture refuses it before being
        // resized.
        if (bpp == 1 && !std::is_same_v<T, float>)
            return false;
        RowWriter<T> rows(texture, width, height, 1);
        std::vector<BYTE> expanded(width);
        for (unsigned r = 0; r < height; ++r) {
            BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1 - r));
            if (bpp == 1) {
                // Set bits become 255 and clear ones 0, so the loop below treats both depths
                // alike, inversion included.
                FreeImage_ConvertLine1To8(expanded.data(), line, static_cast<int>(width));
                line = expanded.data();
            }
            T* out = rows.row(r);
            for (unsigned x = 0; x < width; ++x)
                out[x] = fromByte<T>(static_cast<BYTE>(line[x] ^ invertMask));
        }
        return true;
    }
    if (bpp == 24 || bpp == 32) {
        const std::size_t channels = bpp == 32 && !dropAlpha ? 4 : 3;
        // The source step and the channel count differ when alpha is dropped: the loop then reads
        // four bytes and writes three values per pixel.
        const unsigned step = bpp / 8;
        RowWriter<T> rows(texture, width, height, channels);
        for (unsigned r = 0; r < height; ++r) {
            const BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1 - r));
            T* out = rows.row(r);
            for (unsigned x = 0; x < width; ++x, line += step, out += channels) {
                // The FI_RGBA constants give the byte order in memory, which depends on the
                // platform; the texture itself is red, green, blue, alpha.
                out[0] = fromByte<T>(line[FI_RGBA_RED]);
                out[1] = fromByte<T>(line[FI_RGBA_GREEN]);
                out[2] = fromByte<T>(line[FI_RGBA_BLUE]);
                if (channels == 4)
                    out[3] = fromByte<T>(line[FI_RGBA_ALPHA]);
            }
        }
        return true;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16)
        return false;
    // Checked ahead of the RowWriter, so a palette bitmap without its palette is refused while the
    // texture is still untouched.
    if (bpp != 16 && !FreeImage_GetPalette(bitmap))
        return false;
    RowWriter<T> rows(texture, width, height, 3);
    std::vector<BYTE> expanded(static_cast<std::size_t>(width) * 3);
    for (unsigned r = 0; r < height; ++r) {
        BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1 - r));
        if (!expandTo24(bitmap, bpp, line, expanded.data(), width)) {
            // The texture already has its new size and perhaps some rows, so it is emptied before
            // reporting failure.
            texture.clear();
            return false;
        }
        T* out = rows.row(r);
        for (unsigned x = 0; x < width; ++x, out += 3) {
            out[0] = fromByte<T>(expanded[x * 3 + FI_RGBA_RED]);
            out[1] = fromByte<T>(expanded[x * 3 + FI_RGBA_GREEN]);
            out[2] = fromByte<T>(expanded[x * 3 + FI_RGBA_BLUE]);
        }
    }
    return true;
}

/// 16-bit and float bitmaps, whose channels are already red, green, blue,
/// alpha: copied (floats) or scaled by 1 / 65535.
template <typename Stored>
void convertWideBitmap(FIBITMAP* bitmap, Texture<float>& texture, std::size_t channels)
{
    // The channel count must match the bitmap's image type, since width times channels values are
    // read from a scanline; convertBitmap pairs the two.
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    RowWriter<float> rows(texture, width, height, channels);
    for (unsigned r = 0; r < height; ++r) {
        const auto* line = reinterpret_cast<const Stored*>(
            FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1 - r)));
        float* out = rows.row(r);
        for (std::size_t i = 0; i < static_cast<std::size_t>(width) * channels; ++i) {
            if constexpr (std::is_same_v<Stored, float>)
                out[i] = line[i];
            else
                out[i] = static_cast<float>(line[i]) / 65535.0f;
        }
    }
}

// Byte textures take standard bitmaps alone, so 16-bit and float pictures are refused rather than
// reduced. The unnamed flag gives both overloads the same call shape for loadInto; alpha is kept
// here.
bool convertBitmap(FIBITMAP* bitmap, Texture<unsigned char>& texture, bool)
{
    return FreeImage_GetImageType(bitmap) == FIT_BITMAP
        && convertStandardBitmap(bitmap, texture, false);
}

// dropAlpha affects standard bitmaps; the 16-bit and float types with alpha keep their four
// channels.
bool convertBitmap(FIBITMAP* bitmap, Texture<float>& texture, bool dropAlpha)
{
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP:
        return convertStandardBitmap(bitmap, texture, dropAlpha);
    case FIT_UINT16:
        convertWideBitmap<WORD>(bitmap, texture, 1);
        return true;
    case FIT_RGB16:
        convertWideBitmap<WORD>(bitmap, texture, 3);
        return true;
    case FIT_RGBA16:
        convertWideBitmap<WORD>(bitmap, texture, 4);
        return true;
    case FIT_FLOAT:
        convertWideBitmap<float>(bitmap, texture, 1);
        return true;
    case FIT_RGBF:
        convertWideBitmap<float>(bitmap, texture, 3);
        return true;
    case FIT_RGBAF:
        convertWideBitmap<float>(bitmap, texture, 4);
        return true;
    default:
        return false;
    }
}

/// An EXIF resolution in dots per metre, when the tag holds a sound
/// rational: a zero denominator, a non-finite or an out-of-range quotient
/// would otherwise become an arbitrary integer.
std::optional<std::uint32_t> exifDotsPerMetre(FITAG* tag)
{
    // A rational is a numerator followed by a denominator.
    const auto* parts = static_cast<const std::int32_t*>(FreeImage_GetTagValue(tag));
    if (!parts || FreeImage_GetTagCount(tag) < 1 || parts[1] == 0)
        return std::nullopt;
    // The quotient is taken as dots per inch, converted, and rounded by adding a half before
    // truncation: 300 / 1 gives about 11811.52 and so 11811.
    const double dotsPerMetre
        = static_cast<double>(parts[0]) / static_cast<double>(parts[1]) * 39.37007874015748 + 0.5;
    // The upper bound is 2 to the 32nd, exclusive, because truncation brings anything below it
    // back into range; converting a larger or negative value would be undefined.
    if (!std::isfinite(dotsPerMetre) || dotsPerMetre < 0.0
        || dotsPerMetre >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()) + 1.0)
        return std::nullopt;
    return static_cast<std::uint32_t>(dotsPerMetre);
}

// Starts from the bitmap's own resolution and lets EXIF override it. Both tags must be present and
// rational, but then the axes are judged separately: an unusable value on one keeps the bitmap's
// figure for that axis alone.
Resolution readResolution(FIBITMAP* bitmap)
{
    Resolution resolution { FreeImage_GetDotsPerMeterX(bitmap),
        FreeImage_GetDotsPerMeterY(bitmap) };
    FITAG* xTag = nullptr;
    FITAG* yTag = nullptr;
    if (FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "XResolution", &xTag)
        && FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "YResolution", &yTag)
        && FreeImage_GetTagType(xTag) == FIDT_RATIONAL
        && FreeImage_GetTagType(yTag) == FIDT_RATIONAL) {
        if (const auto x = exifDotsPerMetre(xTag))
            resolution.first = *x;
        if (const auto y = exifDotsPerMetre(yTag))
            resolution.second = *y;
    }
    return resolution;
}

// Whatever the outcome, the caller's texture is replaced: by the picture on success, by an empty
// texture on failure. The resolution is written on success only.
template <typename T>
bool loadInto(
    const std::filesystem::path& path, Texture<T>& texture, bool dropAlpha, Resolution* resolution)
{
    initialiseFreeImage();
    detail::clearTextureFileFailure();
    Texture<T> loaded;
    bool success = false;
    const FREE_IMAGE_FORMAT format = formatForLoading(path);
    if (format == FIF_UNKNOWN) {
        detail::setTextureFileFailure("picture format unknown or not readable");
    } else if (format == FIF_EXR) {
        // FreeImage's OpenEXR plug-in hands a damaged header to the library
        // unchecked, and a cut channel list loops there for ever, even in
        // the header-only load of the size check.
        detail::setTextureFileFailure("OpenEXR picture: read by the OpenEXR reader only");
    } else if (isDeclaredPictureSizeSafe(format, path)) {
        // Decoding starts only after the declared size has passed, so a refused file costs no
        // pixel memory here. The bitmap stays in scope for the failure text and the resolution,
        // which both read from it.
        if (OwnedBitmap bitmap { FreeImage_Load(format, path.c_str(), 0) }) {
            success = convertBitmap(bitmap.get(), loaded, dropAlpha);
            if (!success) {
                loaded.clear();
                detail::setTextureFileFailure("pixel layout not supported for this texture: "
                    + std::to_string(FreeImage_GetBPP(bitmap.get())) + " bits per pixel, type "
                    + std::to_string(FreeImage_GetImageType(bitmap.get())));
            } else if (resolution) {
                *resolution = readResolution(bitmap.get());
            }
        } else {
            detail::setTextureFileFailure("picture could not be decoded");
        }
    }
    // Swapping at the end keeps the old contents in place while decoding runs, so an exception
    // before this point leaves them as they were.
    texture.swap(loaded);
    return success;
}

// Goes by the name alone, as the file need not exist yet. The library is initialised first because
// the format queries consult its list of plug-ins.
FREE_IMAGE_FORMAT formatForSaving(const std::filesystem::path& path)
{
    initialiseFreeImage();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(format))
        return FIF_UNKNOWN;
    return format;
}

// Throws where other refusals return false. The saves call it after the format check, so a
// two-channel texture with an unknown extension returns false and with a known one throws.
void checkChannelCount(std::size_t channels)
{
    if (channels != 1 && channels != 3 && channels != 4)
        throw UtilsErrorOf<std::runtime_error>("unsupported channel count for FreeImage");
}

// Save flags are plain integers whose meaning depends on the format, so the ASCII flag may go to
// these formats only.
bool isPnm(FREE_IMAGE_FORMAT format)
{
    return format == FIF_PBM || format == FIF_PBMRAW || format == FIF_PGM || format == FIF_PGMRAW
        || format == FIF_PPM || format == FIF_PPMRAW;
}

// Returns false so that a save can record the reason and leave in one statement.
bool refuseUnwritableFormat(const std::filesystem::path& path)
{
    detail::setTextureFileFailure("file name extension names no writable picture format: \""
        + path.extension().string() + "\"");
    return false;
}

// Missing data is reported ahead of a failed allocation when both apply.
bool refuseUnfilledBitmap(bool hasData, std::size_t width, std::size_t rows)
{
    if (!hasData)
        detail::setTextureFileFailure("no pixel data");
    else
        detail::setTextureFileFailure("picture buffer not allocated: " + std::to_string(width)
            + " x " + std::to_string(rows) + " pixels");
    return false;
}

// Declared without a body, so a stored type lacking a specialisation below fails to link.
template <typename Stored> Stored toStored(float value);

// Clamps and rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 or more gives 255. The
// negated comparison also sends NaN to 0, where casting it to an integer would be undefined.
template <> BYTE toStored<BYTE>(float value)
{
    if (!(value > 0.0f))
        return 0;
    return static_cast<BYTE>(std::min(value, 1.0f) * 255.0f + 0.5f);
}
// Clamps like the byte version but truncates: 0.5 gives 32767.5 and so 32767.
template <> WORD toStored<WORD>(float value)
{
    if (!(value > 0.0f))
        return 0;
    return static_cast<WORD>(std::min(value, 1.0f) * 65535.0f);
}
// Values pass through unclamped, so those above 1, below 0 or NaN reach the file's pixels as they
// are.
template <> float toStored<float>(float value)
{
    return value;
}

/// Writes the texels into a bitmap of `written` channels; 8-bit bitmaps
/// store blue, green, red (alpha) in memory.
template <typename Stored>
void fillBitmap(FIBITMAP* bitmap, const float* data, std::size_t width, std::size_t rows,
    std::size_t channels, std::size_t written)
{
    // Needed for bytes alone, as 16-bit and float bitmaps are stored red first.
    const bool swapRedBlue = std::is_same_v<Stored, BYTE> && written >= 3;
    std::vector<float> texel(written);
    for (std::size_t i = 0; i < rows; ++i) {
        auto* line = reinterpret_cast<Stored*>(
            FreeImage_GetScanLine(bitmap, static_cast<int>(rows - 1 - i)));
        const float* in = data + i * width * channels;
        for (std::size_t x = 0; x < width; ++x, in += channels, line += written) {
            // A single channel is repeated into all the written ones, giving grey. Otherwise
            // written must not exceed channels, or the read would run into the next texel; four
            // channels written as three lose their alpha.
            for (std::size_t c = 0; c < written; ++c)
                texel[c] = in[channels == 1 ? 0 : c];
            if (swapRedBlue)
                std::swap(texel[0], texel[2]);
            for (std::size_t c = 0; c < written; ++c)
                line[c] = toStored<Stored>(texel[c]);
        }
    }
}

} // namespace

bool loadTextureWithFreeImage(
    const std::filesystem::path& path, Texture<unsigned char>& texture, Resolution* resolution)
{
    return loadInto(path, texture, false, resolution);
}

bool loadTextureWithFreeImage(const std::filesystem::path& path, Texture<float>& texture,
    bool dropAlpha, Resolution* resolution)
{
    return loadInto(path, texture, dropAlpha, resolution);
}

// FreeImage has no half type, so the picture is loaded as floats and narrowed. A failed load
// leaves the float texture empty, so the loop does nothing and the caller's texture ends up empty
// as well.
bool loadTextureWithFreeImage(const std::filesystem::path& path, Texture<Imath::half>& texture,
    bool dropAlpha, Resolution* resolution)
{
    Texture<float> loaded;
    const bool success = loadInto(path, loaded, dropAlpha, resolution);
    Texture<Imath::half> converted(loaded.getDimensions());
    const float* in = loaded.getData();
    Imath::half* out = converted.getData();
    for (std::uint64_t i = 0; i < loaded.getElementCount(); ++i)
        out[i] = Imath::half(in[i]);
    texture.swap(converted);
    return success;
}

bool saveTextureWithFreeImage(
    const std::filesystem::path& path, const Texture<unsigned char>& texture)
{
    return saveTextureWithFreeImage(path, texture.getData(), texture.getWidth(),
        texture.getHeight(), texture.getDepth(), texture.getChannels());
}

// Expects interleaved rows from the top, layer after layer, without padding between them.
bool saveTextureWithFreeImage(const std::filesystem::path& path, const unsigned char* data,
    std::size_t width, std::size_t height, std::size_t depth, std::size_t channels)
{
    detail::clearTextureFileFailure();
    const FREE_IMAGE_FORMAT format = formatForSaving(path);
    if (format == FIF_UNKNOWN)
        return refuseUnwritableFormat(path);
    checkChannelCount(channels);
    // Layers are stacked into one tall picture: two layers of 4 rows are saved as 8 rows, the
    // first layer on top.
    const std::size_t rows = height * depth;
    OwnedBitmap bitmap { FreeImage_AllocateT(FIT_BITMAP, static_cast<int>(width),
        static_cast<int>(rows), static_cast<int>(8 * channels), 0, 0, 0) };
    if (!bitmap || !data)
        return refuseUnfilledBitmap(data != nullptr, width, rows);
    for (std::size_t i = 0; i < rows; ++i) {
        // The scanline is fetched anew for each row because FreeImage pads scanlines, so the rows
        // are not contiguous as they are in data.
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), static_cast<int>(rows - 1 - i));
        const unsigned char* in = data + i * width * channels;
        for (std::size_t x = 0; x < width; ++x, in += channels, line += channels) {
            if (channels == 1) {
                line[0] = in[0];
                continue;
            }
            line[FI_RGBA_RED] = in[0];
            line[FI_RGBA_GREEN] = in[1];
            line[FI_RGBA_BLUE] = in[2];
            if (channels == 4)
                line[FI_RGBA_ALPHA] = in[3];
        }
    }
    // The refusals above return before this call, so up to here a file already at the path is
    // untouched.
    return saveBitmapReplacing(
        format, bitmap.get(), path, format == FIF_JPEG ? JPEG_QUALITYSUPERB : 0);
}

bool saveFloatTextureWithFreeImage(const std::filesystem::path& path, const Texture<float>& texture,
    bool force8Bit, bool pnmAscii, const Resolution* resolution, bool uncompressedTiff)
{
    return saveFloatTextureWithFreeImage(path, texture.getData(), texture.getWidth(),
        texture.getHeight(), texture.getDepth(), texture.getChannels(), force8Bit, pnmAscii,
        resolution, uncompressedTiff);
}

// Chooses the pixel type the format can hold, converts the floats into a bitmap of that type and
// saves it. Layers are stacked as in the byte version.
bool saveFloatTextureWithFreeImage(const std::filesystem::path& path, const float* data,
    std::size_t width, std::size_t height, std::size_t depth, std::size_t channels, bool force8Bit,
    bool pnmAscii, const Resolution* resolution, bool uncompressedTiff)
{
    detail::clearTextureFileFailure();
    const FREE_IMAGE_FORMAT format = formatForSaving(path);
    if (format == FIF_UNKNOWN)
        return refuseUnwritableFormat(path);
    checkChannelCount(channels);
    const int c = static_cast<int>(channels);
    auto exportable = [format](FREE_IMAGE_TYPE type) {
        return FreeImage_FIFSupportsExportType(format, type) != 0;
    };
    // Whether the format takes this channel count directly at 8 bits. If not, 24 bits will do:
    // JPEG accepts 8 and 24 bits, so four channels are saved there as three.
    const bool bytesFit = FreeImage_FIFSupportsExportBPP(format, 8 * c) != 0;
    const bool bytesPossible
        = exportable(FIT_BITMAP) && (FreeImage_FIFSupportsExportBPP(format, 24) || bytesFit);
    // The three-channel type serves any channel count, since fillBitmap can repeat a grey value or
    // leave out alpha; the other types count only for their own channel number.
    const bool wordsPossible = exportable(FIT_RGB16) || (c == 1 && exportable(FIT_UINT16))
        || (c == 4 && exportable(FIT_RGBA16));
    const bool floatsPossible = exportable(FIT_RGBF) || (c == 1 && exportable(FIT_FLOAT))
        || (c == 4 && exportable(FIT_RGBAF));

    enum class Kind { Bytes, Words, Floats } kind;
    // Without force8Bit the order runs from most to least precision: floats, words, bytes. PNG
    // therefore gets 16 bits by default. A format that cannot take bytes ignores force8Bit and
    // falls to the later choices.
    if (bytesPossible && force8Bit)
        kind = Kind::Bytes;
    else if (floatsPossible)
        kind = Kind::Floats;
    else if (wordsPossible)
        kind = Kind::Words;
    else if (bytesPossible)
        kind = Kind::Bytes;
    else {
        detail::setTextureFileFailure(
            "picture format takes no pixels of " + std::to_string(channels) + " channels");
        return false;
    }

    FREE_IMAGE_TYPE type = FIT_BITMAP;
    // Three channels are the default, kept where the format lacks a one- or four-channel type:
    // Radiance HDR takes RGB floats only, so a grey texture is saved there as three equal
    // channels.
    std::size_t written = 3;
    int bitsPerChannel = 8;
    switch (kind) {
    case Kind::Bytes:
        written = bytesFit ? channels : 3;
        break;
    case Kind::Floats:
        bitsPerChannel = 32;
        if (c == 1 && exportable(FIT_FLOAT))
            type = FIT_FLOAT, written = 1;
        else if (c == 4 && exportable(FIT_RGBAF))
            type = FIT_RGBAF, written = 4;
        else
            type = FIT_RGBF;
        break;
    case Kind::Words:
        bitsPerChannel = 16;
        if (c == 1 && exportable(FIT_UINT16))
            type = FIT_UINT16, written = 1;
        else if (c == 4 && exportable(FIT_RGBA16))
            type = FIT_RGBA16, written = 4;
        else
            type = FIT_RGB16;
        break;
    }
    // The bit count matters to FreeImage for FIT_BITMAP; the other types fix their own size.
    const std::size_t rows = height * depth;
    OwnedBitmap bitmap { FreeImage_AllocateT(type, static_cast<int>(width), static_cast<int>(rows),
        static_cast<int>(bitsPerChannel * written), 0, 0, 0) };
    if (!bitmap || !data)
        return refuseUnfilledBitmap(data != nullptr, width, rows);
    // The element type must match the bitmap type chosen above, since fillBitmap reinterprets the
    // scanlines as Stored.
    switch (kind) {
    case Kind::Bytes:
        fillBitmap<BYTE>(bitmap.get(), data, width, rows, channels, written);
        break;
    case Kind::Words:
        fillBitmap<WORD>(bitmap.get(), data, width, rows, channels, written);
        break;
    case Kind::Floats:
        fillBitmap<float>(bitmap.get(), data, width, rows, channels, written);
        break;
    }
    // Set before saving, as the resolution travels in the bitmap; the values are dots per metre,
    // as readResolution returns them.
    if (resolution) {
        FreeImage_SetDotsPerMeterX(bitmap.get(), resolution->first);
        FreeImage_SetDotsPerMeterY(bitmap.get(), resolution->second);
    }
    // Options that do not apply to the format are dropped without an error, so callers may pass
    // pnmAscii or uncompressedTiff whatever the extension.
    int flags = 0;
    if (pnmAscii && isPnm(format))
        flags |= PNM_SAVE_ASCII;
    if (uncompressedTiff && format == FIF_TIFF)
        flags |= TIFF_NONE;
    if (format == FIF_JPEG)
        flags |= JPEG_QUALITYSUPERB;
    return saveBitmapReplacing(format, bitmap.get(), path, flags);
}

} // namespace MIRAVEL::utils
