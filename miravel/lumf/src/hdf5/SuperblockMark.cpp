#include "SuperblockMark.h"

#include "Lookup3Hash.h"
#include "StoredFile.h"

#include <cstdint>

namespace lumf::hdf5 {

WriteMark superblockWriteMark(const StoredFile& file)
{
    // After the signature: the version, the sizes of addresses and of
    // lengths, the flags, then four addresses and the checksum.
    constexpr std::uint64_t versionAt = 8;
    constexpr std::uint64_t flagsAt = 11;
    constexpr std::uint64_t fixedFields = 12;
    constexpr std::uint64_t superblockChecksumSize = 4;
    const auto superblock
        = file.readBytes(0, fixedFields + 4 * file.addressSize + superblockChecksumSize);
    if (!superblock || (*superblock)[versionAt] != 3
        || !endsWithItsChecksum(superblock->data(), superblock->size()))
        return WriteMark::none;
    constexpr unsigned char writeAccess = 0x01;
    constexpr unsigned char swmrWriteAccess = 0x04;
    const unsigned char flags = (*superblock)[flagsAt];
    if (flags & swmrWriteAccess)
        return WriteMark::swmrWriter;
    return flags & writeAccess ? WriteMark::writer : WriteMark::none;
}

} // namespace lumf::hdf5
