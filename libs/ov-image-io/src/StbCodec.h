#pragma once

// The stb_image and stb_image_write functions this library uses. stb's own
// code is compiled, with internal linkage, in StbCodec.cpp only, so it
// cannot clash with another copy of stb in the same process.

#include <ov/imageio/ImageReaderStb.h>
#include <ov/imageio/ImageWriterStb.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ov::detail::stb {

/// Frees what the loaders and the PNG encoder return.
void freeBuffer(void* buffer);

/// Decoded interleaved samples, top row first, in the file's channel count.
template <typename T> struct Decoded {
    std::unique_ptr<T, void (*)(void*)> samples { nullptr, freeBuffer };
    int width = 0;
    int height = 0;
    int channels = 0;
};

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

/// Loaders; empty samples when stb cannot decode the data.
Decoded<float> loadFloat(ImageReaderStb::Reader& source);
Decoded<std::uint16_t> load16(ImageReaderStb::Reader& source);
Decoded<std::uint8_t> load8(ImageReaderStb::Reader& source);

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
