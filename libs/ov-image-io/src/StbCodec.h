#pragma once

// The stb_image and stb_image_write functions this library uses. stb's own
// code is compiled, with internal linkage, in StbCodec.cpp only, so it
// cannot clash with another copy of stb in the same process.

#include <ov/image/Image.h>
#include <ov/imageio/ImageReaderStb.h>
#include <ov/imageio/ImageWriterStb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ov::detail::stb {

/// Frees what the loaders and the PNG encoder return.
void freeBuffer(void* buffer);

/// Format tests; each reads from the source's current position.
bool isHdr(ImageReaderStb::Reader& source);
bool is16Bit(ImageReaderStb::Reader& source);
/// The largest single allocation that decoding `inputSize` bytes may need.
/// The formats expand flat images at most about 100000 to 1 (the run
/// lengths of Softimage PIC); a header that claims more is damaged.
std::size_t allocationLimitFor(std::uint64_t inputSize);

/// While it lives, stb's allocations in this thread that are larger than
/// `bytes` fail, and with them the decoding, instead of reserving memory
/// for sizes that a damaged header claims.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    std::size_t m_previous;
};

/// Loaders: decode the data into `image` in the file's channel count, top
/// row first. The image is sized from the header before decoding, and stb
/// writes its result straight into that storage (when it decodes into a
/// buffer of another size, the result is copied). False, with the image
/// empty, when stb cannot decode the data; failureReason() then tells why.
/// Throw what sizing the image throws.
bool loadFloat(ImageReaderStb::Reader& source, Image<float>& image);
bool load16(ImageReaderStb::Reader& source, Image<std::uint16_t>& image);
bool load8(ImageReaderStb::Reader& source, Image<std::uint8_t>& image);
/// stb's text for its last failure in this thread.
std::string failureReason();
/// True when stb returns the samples of 16-bit binary PNM files as the
/// values the file stores (most significant byte first); some versions
/// return them with the bytes exchanged.
bool readsSixteenBitPnmInOrder();

/// Writers; true when stb reports success.
bool writeBmp(
    ImageWriterStb::Writer& sink, int width, int height, int channels, const std::uint8_t* samples);
bool writeJpg(ImageWriterStb::Writer& sink, int width, int height, int channels,
    const std::uint8_t* samples, int quality);
bool writeHdr(
    ImageWriterStb::Writer& sink, int width, int height, int channels, const float* samples);
/// The PNG encoding of 8-bit samples (rows `stride` bytes apart), with its
/// byte count in `length`; empty on failure.
std::unique_ptr<unsigned char, void (*)(void*)> encodePng(
    int width, int height, int channels, const std::uint8_t* samples, int stride, int& length);

} // namespace ov::detail::stb
