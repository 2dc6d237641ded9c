/*
 * Connects stb_image and stb_image_write to the Reader and Writer interfaces and to Image. stb's
 * decoder allocates through the hooks at the top, which refuse blocks above a limit and can lend
 * it the image's own storage. Limit and loan are thread-local, so an AllocationLimit must be set
 * on the thread that decodes. decode() does the work of the three load functions: it reads the
 * header, sizes the image, lends its storage and copies only if stb returned another buffer or
 * another shape.
 */
#include "StbCodec.h"

#include "StbByteStreams.h"
#include "ZlibCompress.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ov::detail::stb {
namespace {

// Bounds each single allocation, not their sum.
thread_local std::size_t allocationLimit = std::numeric_limits<std::size_t>::max();

/// Storage of the image being decoded, lent to stb for the first
/// allocation of exactly its size, so the decoder writes its result in
/// place instead of into a buffer that would then be copied.
struct LentStorage {
    // Null while nothing is on loan.
    void* block = nullptr;
    std::size_t size = 0;
    bool lent = false;
};
thread_local LentStorage lentStorage;

void* limitedMalloc(std::size_t size)
{
    // Goes by size alone, so stb may use the block for something other than its result; decode()
    // compares pointers to find out. The limit is not applied, as this memory already exists.
    if (lentStorage.block && !lentStorage.lent && size == lentStorage.size) {
        lentStorage.lent = true;
        return lentStorage.block;
    }
    return size > allocationLimit ? nullptr : std::malloc(size);
}

void limitedFree(void* block)
{
    if (block && block == lentStorage.block) {
        // From here the block can be lent again to the next request of its size.
        lentStorage.lent = false; // it stays the image's
        return;
    }
    std::free(block);
}

void* limitedRealloc(void* block, std::size_t size)
{
    if (block && block == lentStorage.block) {
        // The lent storage cannot grow: stb continues in a block of its own.
        void* moved = limitedMalloc(size);
        // lent is still true during limitedMalloc above, so that cannot return the same block. If
        // it fails, the old block stays valid and on loan, as realloc would leave it.
        if (moved) {
            std::memcpy(moved, block, std::min(size, lentStorage.size));
            lentStorage.lent = false;
        }
        return moved;
    }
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
// stb_image needs these three defined together, and before its header is included.
#define STBI_MALLOC(size) ov::detail::stb::limitedMalloc(size)
#define STBI_REALLOC(block, size) ov::detail::stb::limitedRealloc(block, size)
#define STBI_FREE(block) ov::detail::stb::limitedFree(block)
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
// stb_image_write releases the returned buffer with free(), its default, so the buffer must come
// from malloc.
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
    // The void pointer must have been made from a Reader pointer, not from one to a derived class,
    // for this cast to be valid.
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

/// Lends an image's storage to stb while it lives (see LentStorage).
class StorageLoan {
public:
    // Overwrites the thread's single loan record, so loans must not be nested.
    StorageLoan(void* block, std::size_t size) { lentStorage = { block, size, false }; }
    ~StorageLoan() { lentStorage = {}; }
    StorageLoan(const StorageLoan&) = delete;
    StorageLoan& operator=(const StorageLoan&) = delete;
};

template <typename T, typename Load>
bool decode(ImageReaderStb::Reader& source, Image<T>& image, Load load)
{
    image.clear();
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads from the current position, so the caller passes a source at its first byte. The header
    // read moves it on, hence the rewind before the real decoding.
    const bool known
        = stbi_info_from_callbacks(&callbacks, &source, &width, &height, &channels) != 0;
    source.rewind();
    // The header's size is only checked by the decoder itself, later: the
    // image is sized from it within the decoder's own allocation limit.
    const ImageDimensions declared { static_cast<std::uint64_t>(std::max(width, 0)),
        static_cast<std::uint64_t>(std::max(height, 0)), 1,
        static_cast<std::uint64_t>(std::max(channels, 0)) };
    // For 640 x 480 with 3 channels this is 921600 bytes at 8 bits and 1843200 at 16, the size a
    // request from stb must match to get the loan.
    const std::uint64_t declaredBytes
        = declared.width * declared.height * declared.channels * sizeof(T);
    // Otherwise the image stays empty and the load below decides the outcome.
    if (known && declaredBytes > 0 && declaredBytes <= allocationLimit)
        image.resizeForOverwrite(declared);

    std::unique_ptr<T, void (*)(void*)> samples(nullptr, freeBuffer);
    bool inPlace = false;
    {
        const StorageLoan loan(image.getData(), static_cast<std::size_t>(image.getPixelByteSize()));
        // The final 0 asks for the channel count of the file.
        samples.reset(load(&callbacks, &source, &width, &height, &channels, 0));
        // The image owns this memory, so samples must let go of it before its deleter would free
        // it. The scope ends the loan before the image can be replaced.
        inPlace = samples && samples.get() == image.getData();
        if (inPlace)
            samples.release(); // the image's own storage
    }
    const ImageDimensions decoded { static_cast<std::uint64_t>(width),
        static_cast<std::uint64_t>(height), 1, static_cast<std::uint64_t>(channels) };
    if (inPlace && image.getDimensions() == decoded)
        return true;

    Image<T> result;
    if (samples || inPlace) {
        // Reached when stb returned its own buffer, or used the image's storage for a shape other
        // than the header's.
        result.resizeForOverwrite(decoded);
        // stb's buffer holds the decoded count; storage it took over holds
        // as many bytes as stb asked for.
        const std::uint64_t count = inPlace
            ? std::min(result.getElementCount(), image.getElementCount())
            : result.getElementCount();
        std::copy_n(inPlace ? image.getData() : samples.get(), static_cast<std::size_t>(count),
            result.getData());
    }
    // After a failed load this empties the image, which makes the result false.
    image = std::move(result);
    return !image.isEmpty();
}

} // namespace

void freeBuffer(void* buffer)
{
    // Plain free() matches the malloc() behind the hooks and the default allocator of
    // stb_image_write. A lent block must not get here.
    std::free(buffer);
}

std::size_t allocationLimitFor(std::uint64_t inputSize)
{
    constexpr std::uint64_t alwaysAllowed = std::uint64_t { 1 } << 24;
    constexpr std::uint64_t largestExpansion = std::uint64_t { 1 } << 17;
    // 100 input bytes would give 13107200, so the minimum of 16777216 applies; 1000 bytes give
    // 131072000. Inputs whose product would overflow get the largest value instead.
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
    // The previous limit comes back in the destructor, so limits can be nested if they end in
    // reverse order on the same thread.
    allocationLimit = bytes;
}

AllocationLimit::~AllocationLimit()
{
    allocationLimit = m_previous;
}

bool isHdr(ImageReaderStb::Reader& source)
{
    // This check and is16Bit() consume bytes of the source; rewind it before decoding.
    return stbi_is_hdr_from_callbacks(&callbacks, &source) != 0;
}

bool is16Bit(ImageReaderStb::Reader& source)
{
    return stbi_is_16_bit_from_callbacks(&callbacks, &source) != 0;
}

bool loadFloat(ImageReaderStb::Reader& source, Image<float>& image)
{
    // stb turns 8-bit samples into linear floats with a default gamma of 2.2, alpha excepted: 128
    // becomes about 0.22, not 0.5.
    return decode(source, image, stbi_loadf_from_callbacks);
}

bool load16(ImageReaderStb::Reader& source, Image<std::uint16_t>& image)
{
    // stb widens 8-bit samples by repeating the byte, so 1 becomes 257.
    return decode(source, image, stbi_load_16_from_callbacks);
}

bool load8(ImageReaderStb::Reader& source, Image<std::uint8_t>& image)
{
    // stb keeps the high byte of 16-bit samples: 0x1234 becomes 0x12.
    return decode(source, image, stbi_load_from_callbacks);
}

std::string failureReason()
{
    // A later success does not reset the reason, so it is meaningful only right after a failure.
    const char* reason = stbi_failure_reason();
    return reason ? reason : "";
}

bool readsSixteenBitPnmInOrder()
{
    static const bool inOrder = [] {
        // One grey sample of value 1.
        static constexpr unsigned char pnm[]
            = { 'P', '5', ' ', '1', ' ', '1', ' ', '6', '5', '5', '3', '5', '\n', 0x00, 0x01 };
        int width = 0;
        int height = 0;
        int channels = 0;
        const std::unique_ptr<stbi_us, void (*)(void*)> samples(
            stbi_load_16_from_memory(pnm, sizeof pnm, &width, &height, &channels, 0), freeBuffer);
        // PNM stores the high byte first, so 0x00 0x01 must read as 1; swapped bytes would give
        // 256. A failed decode counts as in order. The static runs this test once per process.
        return !samples || samples.get()[0] == 1;
    }();
    return inOrder;
}

bool writeBmp(
    ImageWriterStb::Writer& sink, int width, int height, int channels, const std::uint8_t* samples)
{
    // The result covers the encoding alone; the caller asks the sink whether its writes succeeded.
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
    // Null on failure. The limit and the loan do not apply here, as stb_image_write keeps its own
    // allocator.
    return { stbi_write_png_to_mem(samples, stride, width, height, channels, &length), freeBuffer };
}

} // namespace ov::detail::stb
