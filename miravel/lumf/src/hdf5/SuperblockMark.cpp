#include "SuperblockMark.h"

#include "Lookup3Hash.h"
#include "StoredFile.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <optional>

namespace lumf::hdf5 {

namespace {

constexpr std::array<unsigned char, 8> superblockSignature { 0x89, 'H', 'D', 'F', '\r', '\n', 0x1a,
    '\n' };

/// The file open as `descriptor` with its HDF5 addresses counted from the
/// start of its superblock, found where HDF5 looks for it: at the start,
/// then at every power of two from 512 bytes on that lies within the file.
std::optional<StoredFile> fileFromItsSuperblock(int descriptor)
{
    struct stat status { };
    if (::fstat(descriptor, &status) != 0 || status.st_size <= 0)
        return std::nullopt;
    StoredFile file;
    file.descriptor = descriptor;
    file.size = std::uint64_t(status.st_size);
    for (std::uint64_t at = 0; at < file.size; at = at == 0 ? 512 : 2 * at) {
        file.base = at;
        std::array<unsigned char, superblockSignature.size()> found {};
        if (!file.read(0, found.size(), found.data()))
            return std::nullopt;
        if (found == superblockSignature)
            return file;
    }
    return std::nullopt;
}

} // namespace

WriteMark superblockWriteMark(int descriptor)
{
    const std::optional<StoredFile> file = fileFromItsSuperblock(descriptor);
    // After the signature: the version, the sizes of addresses and of
    // lengths, the flags, then four addresses and the checksum.
    constexpr std::uint64_t versionAt = 8;
    constexpr std::uint64_t addressSizeAt = 9;
    constexpr std::uint64_t flagsAt = 11;
    constexpr std::uint64_t fixedFields = 12;
    constexpr std::uint64_t checksumSize = 4;
    std::array<unsigned char, fixedFields> fixed {};
    if (!file || !file->read(0, fixed.size(), fixed.data()) || fixed[versionAt] != 3)
        return WriteMark::none;
    const std::uint64_t addressSize = fixed[addressSizeAt];
    // Wider addresses than HDF5 writes here are left to HDF5.
    if (addressSize == 0 || addressSize > 8)
        return WriteMark::none;
    const auto superblock = file->readBytes(0, fixedFields + 4 * addressSize + checksumSize);
    if (!superblock || !endsWithItsChecksum(superblock->data(), superblock->size()))
        return WriteMark::none;
    constexpr unsigned char writeAccess = 0x01;
    constexpr unsigned char swmrWriteAccess = 0x04;
    const unsigned char flags = fixed[flagsAt];
    if (flags & swmrWriteAccess)
        return WriteMark::swmrWriter;
    return flags & writeAccess ? WriteMark::writer : WriteMark::none;
}

} // namespace lumf::hdf5
