#include "ChunkFilters.h"

#include <zlib.h>

#include <array>
#include <climits>
#include <cstring>

namespace lumf::hdf5 {

namespace {

std::optional<ChunkFilter> undoableFilter(hid_t creation, unsigned index)
{
    unsigned flags = 0;
    std::array<unsigned, 4> parameters {};
    std::size_t parameterCount = parameters.size();
    const H5Z_filter_t id = H5Pget_filter2(
        creation, index, &flags, &parameterCount, parameters.data(), 0, nullptr, nullptr);
    switch (id) {
    case H5Z_FILTER_DEFLATE:
        return ChunkFilter { ChunkFilter::Kind::deflate, 0 };
    case H5Z_FILTER_SHUFFLE:
        // Without its element size (as for variable-length data, where
        // every chunk skips it) HDF5 cannot undo a shuffle either.
        if (parameterCount > 1)
            return std::nullopt;
        return ChunkFilter { ChunkFilter::Kind::shuffle, parameterCount == 1 ? parameters[0] : 0 };
    default:
        return std::nullopt;
    }
}

/// Inflates `stored` into `output`, which ends up exactly `expectedSize`
/// bytes; a stream that would give more stops one byte past that.
bool inflateExactly(const std::vector<unsigned char>& stored, std::size_t expectedSize,
    std::vector<unsigned char>& output)
{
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
    const std::size_t elements = stored.size() / elementSize;
    output.resize(stored.size());
    if (elementSize <= 1 || elements <= 1) {
        std::memcpy(output.data(), stored.data(), stored.size());
        return;
    }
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

std::optional<std::vector<ChunkFilter>> undoableFilters(hid_t creation)
{
    const int count = H5Pget_nfilters(creation);
    if (count < 0)
        return std::nullopt;
    std::vector<ChunkFilter> filters;
    for (int index = 0; index < count; ++index) {
        const std::optional<ChunkFilter> filter = undoableFilter(creation, unsigned(index));
        if (!filter)
            return std::nullopt;
        filters.push_back(*filter);
    }
    return filters;
}

bool undoFilters(const std::vector<ChunkFilter>& filters, unsigned skippedMask,
    std::size_t expectedSize, std::vector<unsigned char>& bytes,
    std::vector<unsigned char>& scratch)
{
    for (std::size_t index = filters.size(); index-- > 0;) {
        if (index < sizeof(skippedMask) * CHAR_BIT && (skippedMask >> index) & 1u)
            continue;
        const ChunkFilter& filter = filters[index];
        if (filter.kind == ChunkFilter::Kind::deflate) {
            if (expectedSize / maxDeflateExpansion > bytes.size()
                || !inflateExactly(bytes, expectedSize, scratch))
                return false;
        } else {
            if (filter.shuffleElementSize == 0)
                return false;
            unshuffle(bytes, filter.shuffleElementSize, scratch);
        }
        bytes.swap(scratch);
    }
    return bytes.size() == expectedSize;
}

} // namespace lumf::hdf5
