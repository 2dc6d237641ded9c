#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>

namespace ov {
struct SpectrumArray;
template <typename T> class Image;
} // namespace ov
namespace MIRAVEL::utils {
class ColorMetaData;
}

/// The block types of scene files, shared by the scene-level layout and the
/// class blocks of materials and objects. Numbers are little-endian, floats
/// IEEE single precision. Every read checks the stream and throws
/// std::runtime_error "IO error" when the input ends early; sizes read from
/// the input are checked against what the input still holds before anything
/// is allocated. Writes check the stream after each block ("IO error").
namespace MIRAVEL::mview::SceneFile {

/// The longest string or narrow string a block holds.
inline constexpr std::uint32_t kMaxStringBytes = 104857600;

/// The most spectra and wavelengths a spectrum-array block may declare.
/// Real arrays hold a camera's few channel sensitivities, some light
/// spectra or the reflectances of a colour chart or atlas (up to a few
/// thousand), sampled by a spectrometer at a few hundred wavelengths (1 nm
/// over the visible range is about 400). The colour fitting forms square
/// matrices over the spectra of an array and over its wavelengths, which
/// these bounds keep within 128 MiB.
inline constexpr std::uint32_t kMostSpectra = 4096;
inline constexpr std::uint32_t kMostWavelengths = 4096;
/// The most values (spectra × wavelengths) a spectrum-array block may hold.
/// An array is either many spectra or finely sampled ones: a chart or atlas
/// of thousands of spectra at a few hundred wavelengths, or a few spectra
/// at a spectrometer's thousands of pixels. Both bounds at once would be
/// 64 MiB an array that every read inflates, copies and resamples.
inline constexpr std::uint32_t kMostSpectralValues = 4096 * 1024;
/// The most channel responses a camera of a colour block may declare.
/// Cameras record 3 or 4 channels, multispectral cameras a few dozen and
/// imaging spectrometers a few hundred bands (1 nm over the visible range is
/// about 400); more is a damaged file, not a camera, and the colour work
/// would still resample and solve for every response.
inline constexpr std::uint32_t kMostResponses = 1024;

// --- fixed-size fields -------------------------------------------------------
void writeBytes(std::ostream& stream, const void* data, std::uint64_t size);
void readBytes(std::istream& stream, void* data, std::uint64_t size);

template <typename T> void writeValue(std::ostream& stream, const T& value)
{
    writeBytes(stream, &value, sizeof(T));
}
template <typename T> T readValue(std::istream& stream)
{
    T value {};
    readBytes(stream, &value, sizeof(T));
    return value;
}

/// Bytes left between the read position and the end; none for a stream
/// that cannot seek.
std::optional<std::uint64_t> remainingBytes(std::istream& stream);
/// The product of the factors as a byte count: "File corrupt" when it
/// overflows, "IO error" when it exceeds what the rest of the input can
/// hold (the remaining bytes, times the largest deflate expansion, 1032,
/// when the data arrives compressed).
std::uint64_t checkedByteCount(
    std::istream& stream, std::initializer_list<std::uint64_t> factors, bool compressed);

// --- blocks --------------------------------------------------------------------
/// Escaped-ASCII text; longer encodings are cut at kMaxStringBytes.
void writeString(std::ostream& stream, const std::wstring& text);
std::wstring readString(std::istream& stream);
void writeNarrowString(std::ostream& stream, const std::string& text);
std::string readNarrowString(std::istream& stream);

/// zlib at level 5 (the bytes equal a one-call compress at that level),
/// in pieces, so blocks of 4 GiB and more work too.
void writeCompressedBlock(std::ostream& stream, const void* data, std::uint64_t size);
/// Decompresses into `destination` of `size` bytes (zlib or bzip2); a
/// block of compressed size 0 leaves it untouched.
void readCompressedBlock(std::istream& stream, void* destination, std::uint64_t size);

void writeSpectrumArray(std::ostream& stream, const ov::SpectrumArray& spectra);
/// Refuses counts above `mostSpectra` or kMostWavelengths, more values than
/// kMostSpectralValues, or wavelengths that do not strictly ascend with
/// finite values ("File corrupt"),
/// and counts the rest of the input cannot hold ("IO error"), each count on
/// its own, so that a count beside a zero one cannot pass unchecked.
void readSpectrumArray(
    std::istream& stream, ov::SpectrumArray& spectra, std::uint32_t mostSpectra = kMostSpectra);
/// Version 2: colour space, three spectrum arrays and the camera matrix.
void writeColorMetaData(std::ostream& stream, const utils::ColorMetaData& metaData);
/// Versions 1 and 2, with at most kMostResponses camera responses; version 1
/// leaves the camera matrix as it was.
void readColorMetaData(std::istream& stream, utils::ColorMetaData& metaData);

/// A picture: width, height, depth and channels (u32 each), then its
/// elements, compressed from 1000 bytes on, raw below, nothing when empty.
/// Defined for half floats, floats and bytes.
template <typename T> void writeImageBlock(std::ostream& stream, const ov::Image<T>& image);
/// Resizes the picture to the stored dimensions and reads its elements.
template <typename T> void readImageBlock(std::istream& stream, ov::Image<T>& image);

} // namespace MIRAVEL::mview::SceneFile
