/*
 * Reads a metadata block whole, handing it out only once every check passes, and computes how wide
 * its limit-dependent numbers are.
 */
#include "MetadataBlock.h"

#include "Lookup3Hash.h"
#include "StoredFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lumf::hdf5 {

std::optional<std::vector<unsigned char>> checkedMetadataBlock(
    const StoredFile& file, std::uint64_t address, std::uint64_t size, const char* signature)
{
    // At least 10 bytes, so the signature and version bytes compared below exist.
    if (size < metadataBlockPrefixSize + metadataChecksumSize || !file.liesBelowEnd(address, size))
        return std::nullopt;
    std::optional<std::vector<unsigned char>> bytes = file.readBytes(address, size);
    if (!bytes || std::memcmp(bytes->data(), signature, 4) != 0 || (*bytes)[4] != 0)
        return std::nullopt;
    if (!endsWithItsChecksum(bytes->data(), bytes->size()))
        return std::nullopt;
    return bytes;
}

std::size_t bytesForNumbersUpTo(std::uint64_t limit)
{
    const auto bits = static_cast<std::size_t>(std::bit_width(limit));
    // 255 has 8 bits and gives 1; 256 has 9 and gives 2. Without the max, 0 would wrap around.
    return (std::max<std::size_t>(bits, 1) - 1) / 8 + 1;
}

} // namespace lumf::hdf5
