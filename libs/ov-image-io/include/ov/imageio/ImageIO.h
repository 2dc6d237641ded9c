#pragma once

#include <ov/image/ImageFwd.h>
#include <ov/imageio/Export.h>
#include <ov/imageio/ImageFormat.h>
#include <ov/imageio/ImageReader.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ov {

// Reading and writing images without naming a reader or writer. Reading
// tries, by content alone, the stb reader, the BPR reader (reading
// normalised float) and the OpenEXR reader, and takes the first that reads
// the data; writing hands the image to the writer of the named format. The
// functions share no state between threads and may run in parallel; none
// of them throws: a failure of any reader or writer gives an empty pointer
// or false. Why a read found no reader is kept per thread, for
// getLastImageReadFailure.

/// A reader that has read the file and still holds its image; empty when
/// no reader can read it.
OV_IMAGE_IO_EXPORT std::shared_ptr<ImageReader> getImageReaderFor(
    const std::filesystem::path& path);
OV_IMAGE_IO_EXPORT std::shared_ptr<ImageReader> getImageReaderFor(
    const std::uint8_t* data, std::size_t size);

/// The image in the file; empty when no reader can read it.
OV_IMAGE_IO_EXPORT std::shared_ptr<ImageBase> readImage(const std::filesystem::path& path);
OV_IMAGE_IO_EXPORT std::shared_ptr<ImageBase> readImage(const std::uint8_t* data, std::size_t size);

/// Why the last getImageReaderFor or readImage call of this thread found no
/// reader: each reader's failure text in probing order, as "stb: <text>;
/// BPR: <text>; OpenEXR: <text>". Empty after a call that found one.
OV_IMAGE_IO_EXPORT std::string getLastImageReadFailure();

/// Writes with the writer of `format` (Bmp, Png, Jpg, Hdr, Bpr, Exr; with a
/// path, FromExtension takes it from the extension); false for any other
/// format, an empty image or a failed write.
OV_IMAGE_IO_EXPORT bool writeImage(
    const ImageBase& image, const std::filesystem::path& path, ImageFormat format);
OV_IMAGE_IO_EXPORT bool writeImage(
    const ImageBase& image, std::vector<std::uint8_t>& bytes, ImageFormat format);

} // namespace ov
