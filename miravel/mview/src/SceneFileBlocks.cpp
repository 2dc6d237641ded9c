/*
 * Reads and writes the building blocks of a scene file: raw bytes, strings, compressed blocks,
 * spectra, colour metadata and pictures. Larger blocks are nested from smaller ones, so each
 * writer and its reader must keep the same fields in the same order and widths. Readers take sizes
 * from the stream, test them with checkedByteCount against what is left of it, and only then
 * allocate and fill memory. Failures surface as exceptions, and an object being filled may by then
 * be partly changed.
 */
#include <miravel/mview/SceneFileBlocks.h>

#include "CompressedPieces.h"

#include <miravel/utils/ColorMetaData.h>
#include <miravel/utils/EscapedString.h>

#include <ov/base/Error.h>
#include <ov/color/RGBConversion.h>
#include <ov/color/WavelengthGrid.h>
#include <ov/image/Image.h>

#include <ov/image/Half.h>

#include <algorithm>
#include <array>
#include <bit>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::mview::SceneFile {

static_assert(std::endian::native == std::endian::little,
    "scene files are little-endian and are read and written in place");

namespace {

using Error = ov::ErrorOf<std::runtime_error>;

// These numbers are stored in front of each compressed block, so they are part of the file format.
// The writer emits kZlib only; the reader accepts both.
constexpr std::uint16_t kBzip2 = 1;
constexpr std::uint16_t kZlib = 2;
constexpr int kDeflateLevel = 5;
// zlib and bzip2 count in 32 bits; larger data goes through in pieces.
constexpr std::uint64_t kPieceBytes = std::uint64_t(1) << 30;
// Pictures of this many bytes and more are stored compressed.
constexpr std::uint64_t kSmallestCompressedImage = 1000;
// No deflate stream expands to more than 1032 times its size.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// The cast cannot lose bits, because the result is at most 2^30. Loops call this again with what
// is left: 2.5 GiB goes through as 1 GiB, 1 GiB and 0.5 GiB.
std::uint32_t pieceOf(std::uint64_t left)
{
    return static_cast<std::uint32_t>(std::min(left, kPieceBytes));
}

// Writes the elements alone, without a count, so the reader has to know how many there are.
template <typename T> void writeArray(std::ostream& stream, const T* values, std::uint64_t count)
{
    for (std::uint64_t i = 0; i < count; ++i)
        writeValue(stream, values[i]);
}

} // namespace

// Does not test the stream itself. Writing to a failed stream does nothing, so callers test it
// once after their last write.
void writeBytes(std::ostream& stream, const void* data, std::uint64_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const std::uint32_t piece = pieceOf(size);
        stream.write(bytes, piece);
        bytes += piece;
        size -= piece;
    }
}

// Fills exactly size bytes or throws; a short read sets the fail state, which ends the loop with
// an exception.
void readBytes(std::istream& stream, void* data, std::uint64_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const std::uint32_t piece = pieceOf(size);
        if (!stream.read(bytes, piece))
            throw Error("IO error");
        bytes += piece;
        size -= piece;
    }
    // With size 0 the loop never runs, so this is what reports a stream that had already failed.
    if (!stream)
        throw Error("IO error");
}

// Measures by seeking to the end and back. A failed stream counts as having 0 bytes left, while
// one that cannot tell its position gives nullopt, which callers take as a reason to skip the size
// test.
std::optional<std::uint64_t> remainingBytes(std::istream& stream)
{
    if (!stream)
        return std::uint64_t(0);
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1))
        return std::nullopt;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    // The position must be restored before any return below, since callers go on reading from
    // here.
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || !stream)
        return std::nullopt;
    return static_cast<std::uint64_t>(end - here);
}

// Multiplies the factors with an overflow test and returns the product, the unpacked size in
// bytes. It throws if the rest of the stream could not hold that much: with 100 bytes left, raw
// data may claim 100 bytes and compressed data 103200. Call it before allocating, so that a
// damaged size field fails here and not in a huge allocation.
std::uint64_t checkedByteCount(
    std::istream& stream, std::initializer_list<std::uint64_t> factors, bool compressed)
{
    std::uint64_t product = 1;
    // A zero factor makes the product 0 and skips the division; later factors then leave it at 0.
    for (std::uint64_t factor : factors)
        if (factor != 0 && product > std::numeric_limits<std::uint64_t>::max() / factor)
            throw Error("File corrupt");
        else
            product *= factor;
    if (const std::optional<std::uint64_t> remaining = remainingBytes(stream)) {
        const std::uint64_t ratio = compressed ? kMaxDeflateRatio : 1;
        // So much is left that the limit itself would overflow 64 bits, and no product can exceed
        // it.
        if (*remaining > std::numeric_limits<std::uint64_t>::max() / ratio)
            return product;
        if (product > *remaining * ratio)
            throw Error("IO error");
    }
    return product;
}

// Stores the text in escaped narrow form, so the length in the file counts encoded bytes and not
// wide characters.
void writeString(std::ostream& stream, const std::wstring& text)
{
    std::string encoded = utils::encodeEscapedString(
        text, false, "\"*/:<>?\\|", std::vector<std::string> { "$(", "." });
    writeNarrowString(stream, encoded);
}

std::wstring readString(std::istream& stream)
{
    return utils::decodeEscapedString(readNarrowString(stream));
}

// Writes a 32-bit byte count and then the bytes, with no terminator. Text beyond kMaxStringBytes
// is cut off, because readNarrowString rejects a longer count as corrupt.
void writeNarrowString(std::ostream& stream, const std::string& text)
{
    const auto length
        = static_cast<std::uint32_t>(std::min<std::uint64_t>(text.size(), kMaxStringBytes));
    writeValue(stream, length);
    writeBytes(stream, text.data(), length);
    if (!stream)
        throw Error("IO error");
}

std::string readNarrowString(std::istream& stream)
{
    const auto length = readValue<std::uint32_t>(stream);
    if (length > kMaxStringBytes)
        throw Error("File corrupt");
    // Runs before the string is allocated, so a count larger than the rest of the stream costs no
    // memory.
    checkedByteCount(stream, { length }, false);
    std::string text(length, '\0');
    readBytes(stream, text.data(), length);
    return text;
}

// Layout: 16-bit method, 64-bit compressed size, compressed bytes. The unpacked size is not
// stored; the reader must derive it from fields written earlier, such as the picture dimensions.
void writeCompressedBlock(std::ostream& stream, const void* data, std::uint64_t size)
{
    const std::vector<unsigned char> compressed
        = detail::deflateInPieces(data, size, kDeflateLevel, kPieceBytes);
    writeValue(stream, kZlib);
    writeValue(stream, static_cast<std::uint64_t>(compressed.size()));
    writeBytes(stream, compressed.data(), compressed.size());
    if (!stream)
        throw Error("IO error");
}

// The destination must hold size bytes, the unpacked length that the caller has worked out. The
// method is tested before the size field is read, so an unknown method stops the load at once.
void readCompressedBlock(std::istream& stream, void* destination, std::uint64_t size)
{
    const auto method = readValue<std::uint16_t>(stream);
    if (method != kBzip2 && method != kZlib)
        throw Error("Unsupported compression");
    const auto compressedSize = readValue<std::uint64_t>(stream);
    // An empty block leaves the destination untouched, which is why readSpectrumArray zeroes its
    // arrays beforehand.
    if (compressedSize == 0)
        return;
    const std::optional<std::uint64_t> remaining = remainingBytes(stream);
    if (remaining && compressedSize > *remaining)
        throw Error("IO error");
    std::vector<unsigned char> compressed(compressedSize);
    readBytes(stream, compressed.data(), compressedSize);
    auto* output = static_cast<unsigned char*>(destination);
    if (method == kZlib && !detail::inflateInPieces(compressed, output, size, kPieceBytes))
        throw Error("zlib failed to decompress");
    if (method == kBzip2 && !detail::bunzipInPieces(compressed, output, size, kPieceBytes))
        throw Error("BZ2_bzBuffToBuffDecompress failed");
}

// Writes the count of spectra m, the count of wavelengths n, then two compressed blocks. For 3
// spectra at 31 wavelengths these unpack to 124 and 372 bytes.
void writeSpectrumArray(std::ostream& stream, const ov::SpectrumArray& spectra)
{
    const auto n = static_cast<std::uint32_t>(spectra.wavelengths.size());
    // Without wavelengths there are no values to store, so the count of spectra is written as 0
    // too.
    const auto m = static_cast<std::uint32_t>(n == 0 ? 0 : spectra.values.rows());
    writeValue(stream, m);
    writeValue(stream, n);
    writeCompressedBlock(stream, spectra.wavelengths.data(), std::uint64_t(n) * 4);
    writeCompressedBlock(stream, spectra.values.data(), std::uint64_t(m) * n * 4);
}

// Both counts are tested against the stream and against fixed limits before anything is resized.
// The limit on m * n is needed besides the separate ones, as two counts that are each allowed can
// still have too large a product.
void readSpectrumArray(std::istream& stream, ov::SpectrumArray& spectra, std::uint32_t mostSpectra)
{
    const auto m = readValue<std::uint32_t>(stream);
    const auto n = readValue<std::uint32_t>(stream);
    checkedByteCount(stream, { m, n, 4 }, true);
    checkedByteCount(stream, { n, 4 }, true);
    // With no wavelengths the product above is 0 whatever the count of
    // spectra, which the colour work would still make matrices of.
    checkedByteCount(stream, { m, 4 }, true);
    if (m > mostSpectra || n > kMostWavelengths || std::uint64_t(m) * n > kMostSpectralValues)
        throw Error("File corrupt");
    spectra.wavelengths.resize(n);
    spectra.values.resize(m, n);
    // An empty block then reads as zeros. For two or more wavelengths those zeros fail the
    // ascending test below, so the file is rejected.
    spectra.wavelengths.setZero();
    spectra.values.setZero();
    readCompressedBlock(stream, spectra.wavelengths.data(), std::uint64_t(n) * 4);
    // Spectra are interpolated between neighbouring wavelengths: a repeated
    // one would turn the colours computed from them into NaN.
    if (!ov::isStrictlyAscending(spectra.wavelengths))
        throw Error("File corrupt");
    readCompressedBlock(stream, spectra.values.data(), std::uint64_t(m) * n * 4);
}

// Writes layout version 2. Only the primaries and the white point of the colour space are stored;
// the reader computes the matrix to XYZ from them.
void writeColorMetaData(std::ostream& stream, const utils::ColorMetaData& metaData)
{
    const ov::ColorSpace& space = metaData.colorSpace.colorSpace;
    writeValue<std::uint32_t>(stream, 2);
    writeValue<std::uint32_t>(stream, metaData.hasColorSpace ? 1 : 0);
    for (const ov::Chromaticity& primary : space.primaries)
        writeArray(stream, primary.data(), 2);
    writeArray(stream, space.whitePoint.data(), 2);
    writeSpectrumArray(stream, metaData.responses);
    writeSpectrumArray(stream, metaData.spectra);
    writeSpectrumArray(stream, metaData.materialSpectra);
    writeValue<std::uint32_t>(stream, metaData.hasCameraToXYZ ? 1 : 0);
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            writeValue(stream, metaData.cameraToXYZ(row, column));
    if (!stream)
        throw Error("IO error");
}

// Accepts versions 0 to 2. Versions below 2 end after the three spectrum arrays.
void readColorMetaData(std::istream& stream, utils::ColorMetaData& metaData)
{
    const auto version = readValue<std::uint32_t>(stream);
    if (version > 2)
        throw Error("Color meta data block version too high");
    metaData.hasColorSpace = readValue<std::uint32_t>(stream) != 0;
    ov::ColorSpace& space = metaData.colorSpace.colorSpace;
    for (ov::Chromaticity& primary : space.primaries)
        readBytes(stream, primary.data(), 8);
    readBytes(stream, space.whitePoint.data(), 8);
    // Needs the primaries and the white point, so it has to follow both reads.
    metaData.colorSpace.rgbToXyz = ov::conversion_to_XYZ(space.primaries, space.whitePoint);
    readSpectrumArray(stream, metaData.responses, kMostResponses);
    readSpectrumArray(stream, metaData.spectra);
    readSpectrumArray(stream, metaData.materialSpectra);
    // The camera flag and matrix keep whatever values the caller's object had.
    if (version < 2)
        return;
    metaData.hasCameraToXYZ = readValue<std::uint32_t>(stream) != 0;
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            metaData.cameraToXYZ(row, column) = readValue<float>(stream);
}

// Writes width, height, depth and channels as 32-bit values, then the pixels. Neither the pixel
// type nor the choice of compression is stored. A 10 x 10 x 1 x 3 picture takes 300 bytes as
// unsigned char and is written raw, but 1200 bytes as float and is compressed.
template <typename T> void writeImageBlock(std::ostream& stream, const ov::Image<T>& image)
{
    for (std::uint64_t size :
        { image.getWidth(), image.getHeight(), image.getDepth(), image.getChannels() })
        writeValue(stream, static_cast<std::uint32_t>(size));
    const std::uint64_t bytes = static_cast<std::uint64_t>(image.getElementCount()) * sizeof(T);
    // The reader repeats this comparison to learn how the pixels are stored, so changing the
    // threshold would make existing files unreadable.
    if (bytes >= kSmallestCompressedImage)
        writeCompressedBlock(stream, image.getData(), bytes);
    else
        writeBytes(stream, image.getData(), bytes);
    if (!stream)
        throw Error("IO error");
}

// T must be the type the picture was written with, since it decides both the byte count and
// whether the pixels are expected to be compressed.
template <typename T> void readImageBlock(std::istream& stream, ov::Image<T>& image)
{
    std::array<std::uint32_t, 4> size {};
    for (std::uint32_t& value : size)
        value = readValue<std::uint32_t>(stream);
    const std::initializer_list<std::uint64_t> factors
        = { size[0], size[1], size[2], size[3], sizeof(T) };
    // The first call uses the looser compressed limit, because the size must be known before the
    // storage form is. The second applies the limit that fits that form, so raw pixels must be
    // present in full.
    const bool compressed = checkedByteCount(stream, factors, true) >= kSmallestCompressedImage;
    const std::uint64_t bytes = checkedByteCount(stream, factors, compressed);
    image.resize(ov::ImageDimensions { size[0], size[1], size[2], size[3] });
    if (image.isEmpty())
        return;
    if (compressed)
        readCompressedBlock(stream, image.getData(), bytes);
    else
        readBytes(stream, image.getData(), bytes);
}

// The template bodies are visible only in this source file, so a pixel type can be used elsewhere
// only if it is instantiated here.
template void writeImageBlock(std::ostream&, const ov::Image<Imath::half>&);
template void writeImageBlock(std::ostream&, const ov::Image<float>&);
template void writeImageBlock(std::ostream&, const ov::Image<unsigned char>&);
template void readImageBlock(std::istream&, ov::Image<Imath::half>&);
template void readImageBlock(std::istream&, ov::Image<float>&);
template void readImageBlock(std::istream&, ov::Image<unsigned char>&);

} // namespace MIRAVEL::mview::SceneFile
