/*
 * Stores a list of floats behind its length and picks raw or compressed storage from that length
 * alone. No flag is written, so writer and reader must keep the same limit: 256 floats (1024
 * bytes) are raw, 257 (1028 bytes) are compressed.
 */
#include "FloatListBlock.h"

#include <miravel/mview/SceneFileBlocks.h>

#include <cstdint>

namespace MIRAVEL::mview::detail {

namespace {

/// Lists of more bytes than this are stored compressed.
constexpr std::uint64_t kLargestRawBytes = 1024;

} // namespace

void writeFloatList(std::ostream& stream, const std::vector<float>& values)
{
    const std::uint64_t count = values.size();
    SceneFile::writeValue(stream, count);
    const std::uint64_t bytes = count * sizeof(float);
    if (bytes > kLargestRawBytes)
        SceneFile::writeCompressedBlock(stream, values.data(), bytes);
    else
        SceneFile::writeBytes(stream, values.data(), bytes);
}

std::vector<float> readFloatList(std::istream& stream)
{
    const auto count = SceneFile::readValue<std::uint64_t>(stream);
    // Dividing the limit, instead of multiplying a count just read from the stream, cannot
    // overflow before checkedByteCount() has seen the count.
    const bool compressed = count > kLargestRawBytes / sizeof(float);
    const std::uint64_t bytes
        = SceneFile::checkedByteCount(stream, { count, sizeof(float) }, compressed);
    std::vector<float> values(count);
    if (compressed)
        SceneFile::readCompressedBlock(stream, values.data(), bytes);
    else
        SceneFile::readBytes(stream, values.data(), bytes);
    return values;
}

} // namespace MIRAVEL::mview::detail
