#include "StbCodec.h"

#include "StbByteStreams.h"
#include "ZlibCompress.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ov::detail::stb {
namespace {

thread_local std::size_t allocationLimit = std::numeric_limits<std::size_t>::max();

void* limitedMalloc(std::size_t size)
{
    return size > allocationLimit ? nullptr : std::malloc(size);
}

void* limitedRealloc(void* block, std::size_t size)
{
    return size > allocationLimit ? nullptr : std::realloc(block, size);
}

} // namespace
} // namespace ov::detail::stb

// stb's implementation, compiled here with internal linkage. PNG data is
// deflated by our own zlib compressor. (The HDR writer needs the
// stdio part of stb_image_write compiled in, though it is not used.)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_MALLOC(size) ov::detail::stb::limitedMalloc(size)
#define STBI_REALLOC(block, size) ov::detail::stb::limitedRealloc(block, size)
#define STBI_FREE(block) std::free(block)
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS ov::detail::compressWithZlib

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace ov::detail::stb {

namespace {

int readCallback(void* user, char* buffer, int count)
{
    return static_cast<ImageReaderStb::Reader*>(user)->read(buffer, count);
}

void skipCallback(void* user, int count)
{
    static_cast<ImageReaderStb::Reader*>(user)->skip(count);
}

int eofCallback(void* user)
{
    return static_cast<ImageReaderStb::Reader*>(user)->eof() ? 1 : 0;
}

constexpr stbi_io_callbacks callbacks { readCallback, skipCallback, eofCallback };

void writeCallback(void* context, void* data, int size)
{
    static_cast<ImageWriterStb::Writer*>(context)->write(data, static_cast<std::size_t>(size));
}

template <typename T, typename Load> Decoded<T> decode(ImageReaderStb::Reader& source, Load load)
{
    Decoded<T> result;
    result.samples.reset(
        load(&callbacks, &source, &result.width, &result.height, &result.channels, 0));
    return result;
}

} // namespace

void freeBuffer(void* buffer)
{
    std::free(buffer);
}

std::size_t allocationLimitFor(std::uint64_t inputSize)
{
    constexpr std::uint64_t alwaysAllowed = std::uint64_t { 1 } << 24;
    constexpr std::uint64_t largestExpansion = std::uint64_t { 1 } << 17;
    const std::uint64_t limit
        = inputSize > std::numeric_limits<std::uint64_t>::max() / largestExpansion
        ? std::numeric_limits<std::uint64_t>::max()
        : std::max(alwaysAllowed, inputSize * largestExpansion);
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(limit, std::numeric_limits<std::size_t>::max()));
}

AllocationLimit::AllocationLimit(std::size_t bytes)
    : m_previous(allocationLimit)
{
    allocationLimit = bytes;
}

AllocationLimit::~AllocationLimit()
{
    allocationLimit = m_previous;
}

bool isHdr(ImageReaderStb::Reader& source)
{
    return stbi_is_hdr_from_callbacks(&callbacks, &source) != 0;
}

bool is16Bit(ImageReaderStb::Reader& source)
{
    return stbi_is_16_bit_from_callbacks(&callbacks, &source) != 0;
}

Decoded<float> loadFloat(ImageReaderStb::Reader& source)
{
    return decode<float>(source, stbi_loadf_from_callbacks);
}

Decoded<std::uint16_t> load16(ImageReaderStb::Reader& source)
{
    return decode<std::uint16_t>(source, stbi_load_16_from_callbacks);
}

Decoded<std::uint8_t> load8(ImageReaderStb::Reader& source)
{
    return decode<std::uint8_t>(source, stbi_load_from_callbacks);
}

bool writeBmp(
    ImageWriterStb::Writer& sink, int width, int height, int channels, const std::uint8_t* samples)
{
    return stbi_write_bmp_to_func(writeCallback, &sink, width, height, channels, samples) != 0;
}

bool writeJpg(ImageWriterStb::Writer& sink, int width, int height, int channels,
    const std::uint8_t* samples, int quality)
{
    return stbi_write_jpg_to_func(writeCallback, &sink, width, height, channels, samples, quality)
        != 0;
}

bool writeHdr(
    ImageWriterStb::Writer& sink, int width, int height, int channels, const float* samples)
{
    return stbi_write_hdr_to_func(writeCallback, &sink, width, height, channels, samples) != 0;
}

std::unique_ptr<unsigned char, void (*)(void*)> encodePng(
    int width, int height, int channels, const std::uint8_t* samples, int stride, int& length)
{
    length = 0;
    return { stbi_write_png_to_mem(samples, stride, width, height, channels, &length), freeBuffer };
}

} // namespace ov::detail::stb
