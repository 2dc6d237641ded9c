#include "MetadataBlock.h"

#include "Lookup3Hash.h"
#include "StoredFile.h"

#include <cstring>

namespace lumf::hdf5 {

std::optional<std::vector<unsigned char>> checkedMetadataBlock(
    const StoredFile& file, std::uint64_t address, std::uint64_t size, const char* signature)
{
    if (size < metadataBlockPrefixSize + metadataChecksumSize || !file.liesBelowEnd(address, size))
        return std::nullopt;
    std::optional<std::vector<unsigned char>> bytes = file.readBytes(address, size);
    if (!bytes || std::memcmp(bytes->data(), signature, 4) != 0 || (*bytes)[4] != 0)
        return std::nullopt;
    if (!endsWithItsChecksum(bytes->data(), bytes->size()))
        return std::nullopt;
    return bytes;
}

} // namespace lumf::hdf5
