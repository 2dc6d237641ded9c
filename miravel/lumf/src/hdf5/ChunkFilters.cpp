/*
 * Turns the stored bytes of a chunk back into the bytes its writer passed to the filter pipeline.
 * undoableFilters translates the pipeline of a creation list into plain steps, and undoFilters
 * runs these backwards on one chunk at a time. The data moves between two buffers, swapped after
 * each inflate or unshuffle, while a checksum is cut off in place. The first step that fails ends
 * the work with its reason in the refusal text.
 */
#include "ChunkFilters.h"

#include <zlib.h>

#include <array>
#include <climits>
#include <cstring>
#include <string>

namespace lumf::hdf5 {

namespace {

constexpr std::size_t fletcher32Size = 4;

/// The filter's name as the pipeline stores it, HDF5's own name for the
/// filters it defines, or its number.
std::string filterName(H5Z_filter_t id, const char* stored)
{
    if (stored[0] != '\0')
        return stored;
    switch (id) {
    case H5Z_FILTER_NBIT:
        return "nbit";
    case H5Z_FILTER_SCALEOFFSET:
        return "scaleoffset";
    case H5Z_FILTER_SZIP:
        return "szip";
    default:
        return "number " + std::to_string(id);
    }
}

std::optional<ChunkFilter> undoableFilter(hid_t creation, unsigned index, std::string& refusal)
{
    unsigned flags = 0;
    std::array<unsigned, 4> parameters {};
    // Goes in as the room in the array and comes back as the number of parameters the pipeline
    // holds, which may be larger than the array.
    std::size_t parameterCount = parameters.size();
    std::array<char, 64> name {};
    // HDF5 is offered one character less than the array has, so that the zero at its end
    // terminates even a name that fills the rest.
    const H5Z_filter_t id = H5Pget_filter2(creation, index, &flags, &parameterCount,
        parameters.data(), name.size() - 1, name.data(), nullptr);
    switch (id) {
    case H5Z_FILTER_DEFLATE:
        return ChunkFilter { ChunkFilter::Kind::deflate, 0 };
    case H5Z_FILTER_FLETCHER32:
        return ChunkFilter { ChunkFilter::Kind::fletcher32, 0 };
    case H5Z_FILTER_SHUFFLE:
        // Without its element size (as for variable-length data, where
        // every chunk skips it) HDF5 cannot undo a shuffle either.
        if (parameterCount > 1) {
            refusal = "Dataset's shuffle filter has " + std::to_string(parameterCount)
                + " parameters (at most 1)";
            return std::nullopt;
        }
        // A missing element size is kept as 0 rather than refused here, because chunks whose mask
        // skips the shuffle can still be read.
        return ChunkFilter { ChunkFilter::Kind::shuffle, parameterCount == 1 ? parameters[0] : 0 };
    default:
        refusal = id < 0 ? std::string("Dataset's filter pipeline cannot be read")
                         : "Dataset uses the filter \"" + filterName(id, name.data())
                + "\", which cannot be read";
        return std::nullopt;
    }
}

/// Checks the checksum stored after the data and drops it. HDF5 before
/// 1.6.3 stored it with the bytes of each half swapped on little-endian
/// machines, which HDF5 accepts to this day.
bool verifyFletcher32(std::vector<unsigned char>& bytes, std::string& refusal)
{
    if (bytes.size() < fletcher32Size) {
        refusal = "Chunk is shorter than its Fletcher-32 checksum";
        return false;
    }
    const std::size_t covered = bytes.size() - fletcher32Size;
    const std::uint32_t stored = std::uint32_t(bytes[covered])
        | std::uint32_t(bytes[covered + 1]) << 8 | std::uint32_t(bytes[covered + 2]) << 16
        | std::uint32_t(bytes[covered + 3]) << 24;
    const std::uint32_t computed = fletcher32(bytes.data(), covered);
    // Swaps the two bytes within each 16-bit half: 0x11223344 becomes 0x22114433.
    const std::uint32_t swapped = (computed & 0x00FF00FFu) << 8 | (computed >> 8 & 0x00FF00FFu);
    if (stored != computed && stored != swapped) {
        refusal = "Chunk fails its Fletcher-32 checksum";
        return false;
    }
    bytes.resize(covered);
    return true;
}

/// Inflates `stored` into `output`, which ends up exactly `expectedSize`
/// bytes; a stream that would give more stops one byte past that.
bool inflateExactly(const std::vector<unsigned char>& stored, std::size_t expectedSize,
    std::vector<unsigned char>& output)
{
    // zlib counts its buffers in unsigned int, and the output needs room for one byte more than
    // expected.
    if (stored.size() > UINT_MAX || expectedSize >= UINT_MAX)
        return false;
    output.resize(expectedSize + 1);
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<unsigned char*>(stored.data());
    stream.avail_in = unsigned(stored.size());
    stream.next_out = output.data();
    stream.avail_out = unsigned(output.size());
    const int result = inflate(&stream, Z_FINISH);
    // A stream that is cut short, or that overfills even the spare byte, does not reach
    // Z_STREAM_END. One that gives exactly one byte too many does reach it, so the total is
    // compared too.
    const bool exact = result == Z_STREAM_END && stream.total_out == expectedSize;
    inflateEnd(&stream);
    output.resize(expectedSize);
    return exact;
}

/// The inverse of HDF5's shuffle: byte `b` of element `i` was stored at
/// b * elements + i; bytes after the last whole element stay in place.
void unshuffle(const std::vector<unsigned char>& stored, std::size_t elementSize,
    std::vector<unsigned char>& output)
{
    // The element size must not be 0, which undoFilters refuses before it calls this.
    const std::size_t elements = stored.size() / elementSize;
    output.resize(stored.size());
    // With one-byte elements, or fewer than two elements, the shuffled order is the original
    // order.
    if (elementSize <= 1 || elements <= 1) {
        std::memcpy(output.data(), stored.data(), stored.size());
        return;
    }
    // For elements of 2 bytes, the 7 stored bytes 1 2 3 4 5 6 7 hold 3 elements and come out as 1
    // 4 2 5 3 6, with the 7 copied after the loop.
    for (std::size_t byte = 0; byte < elementSize; ++byte) {
        const unsigned char* from = stored.data() + byte * elements;
        unsigned char* to = output.data() + byte;
        for (std::size_t element = 0; element < elements; ++element)
            to[element * elementSize] = from[element];
    }
    const std::size_t whole = elements * elementSize;
    std::memcpy(output.data() + whole, stored.data() + whole, stored.size() - whole);
}

} // namespace

std::uint32_t fletcher32(const unsigned char* bytes, std::size_t count)
{
    std::uint32_t sum1 = 0, sum2 = 0;
    // 360 words keep both sums below 2^32 between reductions.
    for (std::size_t words = count / 2; words > 0;) {
        std::size_t block = words > 360 ? 360 : words;
        words -= block;
        for (; block > 0; --block, bytes += 2) {
            sum1 += std::uint32_t(bytes[0]) << 8 | bytes[1];
            sum2 += sum1;
        }
        // Adding the high half to the low half keeps the sum's value modulo 65535, since 65536
        // leaves the remainder 1.
        sum1 = (sum1 & 0xFFFF) + (sum1 >> 16);
        sum2 = (sum2 & 0xFFFF) + (sum2 >> 16);
    }
    // The bytes 01 02 03 count as the words 0x0102 and 0x0300, so the sums end at 0x0402 and
    // 0x0504 and the result is 0x05040402.
    if (count % 2) {
        sum1 += std::uint32_t(bytes[0]) << 8;
        sum2 += sum1;
        sum1 = (sum1 & 0xFFFF) + (sum1 >> 16);
        sum2 = (sum2 & 0xFFFF) + (sum2 >> 16);
    }
    // One reduction can leave a carry above 16 bits, as 0x1FFFF gives 0x10000. This further one
    // removes it, so that the two sums do not overlap in the result.
    sum1 = (sum1 & 0xFFFF) + (sum1 >> 16);
    sum2 = (sum2 & 0xFFFF) + (sum2 >> 16);
    return sum2 << 16 | sum1;
}

std::optional<std::vector<ChunkFilter>> undoableFilters(hid_t creation, std::string& refusal)
{
    const int count = H5Pget_nfilters(creation);
    if (count < 0) {
        refusal = "Dataset's filter pipeline cannot be read";
        return std::nullopt;
    }
    std::vector<ChunkFilter> filters;
    for (int index = 0; index < count; ++index) {
        const std::optional<ChunkFilter> filter
            = undoableFilter(creation, unsigned(index), refusal);
        if (!filter)
            return std::nullopt;
        // No filter is left out of the list, because a filter's place in it is also its bit number
        // in a chunk's filter mask.
        filters.push_back(*filter);
    }
    return filters;
}

bool undoFilters(const std::vector<ChunkFilter>& filters, unsigned skippedMask,
    std::size_t expectedSize, std::vector<unsigned char>& bytes,
    std::vector<unsigned char>& scratch, std::string& refusal)
{
    // A filter past the last bit of the mask cannot be marked as skipped and counts as applied.
    // The comparison also keeps the shift within the mask's width.
    const auto skipped = [&](std::size_t index) {
        return index < sizeof(skippedMask) * CHAR_BIT && (skippedMask >> index) & 1u;
    };
    // Each checksum applied before a filter lengthened what that filter was
    // given by its 4 bytes.
    std::size_t checksumsBefore = 0;
    for (std::size_t index = 0; index < filters.size(); ++index)
        checksumsBefore += !skipped(index) && filters[index].kind == ChunkFilter::Kind::fletcher32;
    // The index is tested before it is lowered, so the unsigned loop handles filter 0 and then
    // stops.
    for (std::size_t index = filters.size(); index-- > 0;) {
        if (skipped(index))
            continue;
        const ChunkFilter& filter = filters[index];
        switch (filter.kind) {
        case ChunkFilter::Kind::fletcher32:
            --checksumsBefore;
            if (!verifyFletcher32(bytes, refusal))
                return false;
            // The checksum was dropped from bytes itself, so the swap below, which would bring in
            // stale scratch data, is passed over.
            continue;
        case ChunkFilter::Kind::deflate: {
            // With an expected size of 4000, a checksum applied before the deflate makes this
            // 4004. One applied after it has already been removed and counted down, leaving 4000.
            const std::size_t inflatedSize = expectedSize + checksumsBefore * fletcher32Size;
            // The ratio is tested before inflateExactly allocates its output: 10 stored bytes are
            // refused once they would have to give 12100 bytes or more.
            if (inflatedSize / maxDeflateExpansion > bytes.size()
                || !inflateExactly(bytes, inflatedSize, scratch)) {
                refusal
                    = "Chunk does not inflate to its " + std::to_string(inflatedSize) + " bytes";
                return false;
            }
            break;
        }
        case ChunkFilter::Kind::shuffle:
            if (filter.shuffleElementSize == 0) {
                refusal = "Chunk is shuffled without an element size";
                return false;
            }
            unshuffle(bytes, filter.shuffleElementSize, scratch);
            break;
        }
        bytes.swap(scratch);
    }
    // Shuffles and checksums accept data of other lengths, so for a chunk without an applied
    // deflate this is the one comparison with the expected size.
    if (bytes.size() != expectedSize) {
        refusal = "Chunk holds " + std::to_string(bytes.size()) + " bytes once decoded (expected "
            + std::to_string(expectedSize) + ")";
        return false;
    }
    return true;
}

} // namespace lumf::hdf5
