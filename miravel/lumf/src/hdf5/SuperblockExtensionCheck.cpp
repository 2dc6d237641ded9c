#include "SuperblockExtensionCheck.h"

#include "FormatStructures.h"
#include "Lookup3Hash.h"
#include "MessageFields.h"
#include "ObjectHeaderMessages.h"
#include "StoredFile.h"

#include <cstring>
#include <optional>

namespace lumf::hdf5 {

namespace {

constexpr unsigned sharedTableType = 0x0F;
constexpr unsigned treeRanksType = 0x13;
constexpr unsigned fileSpaceType = 0x17;

/// HDF5's limits on a shared-message table: its indexes, the message types
/// they may take (its five sharable ones), the longest list.
constexpr std::uint64_t largestSharedIndexCount = 8;
constexpr std::uint64_t sharableTypeFlags = 0x182A;
constexpr std::uint64_t longestSharedList = 5000;
/// The smallest page HDF5 gives paged file space.
constexpr std::uint64_t smallestFileSpacePage = 512;

/// Where the fixed fields of a superblock of `version` end and its
/// addresses start: 24 bytes of them in version 0, 28 in version 1, 12 in
/// versions 2 and 3.
std::uint64_t addressesAt(unsigned version)
{
    return version >= 2 ? 12 : version == 1 ? 28 : 24;
}

/// The superblock's version; nothing where it cannot be read.
std::optional<unsigned> superblockVersion(const StoredFile& file)
{
    constexpr std::uint64_t versionAt = 8;
    unsigned char version = 0;
    if (!file.read(versionAt, 1, &version))
        return std::nullopt;
    return version;
}

/// The `index`th address of the superblock of `version` (the base address
/// being the first); nothing where it cannot be read.
std::optional<std::uint64_t> superblockAddress(
    const StoredFile& file, unsigned version, unsigned index)
{
    unsigned char stored[8] {};
    if (!file.read(addressesAt(version) + index * file.addressSize, file.addressSize, stored))
        return std::nullopt;
    return littleEndian(stored, file.addressSize);
}

/// Why HDF5 must not read the shared-message table that the table message
/// `message` names: HDF5 reads the table ("SMTB", each index's fields, a
/// checksum) at the address it gives, for as many indexes as it gives.
std::string sharedTableFault(const StoredFile& file, const HeaderMessage& message)
{
    MessageFields fields(message.data, message.size);
    const std::optional<std::uint64_t> version = fields.number(1);
    const std::optional<std::uint64_t> address = fields.number(file.addressSize);
    const std::optional<std::uint64_t> count = fields.number(1);
    if (version != 0 || !address || !count)
        return "a damaged shared-message table message";
    if (file.isUndefinedAddress(*address))
        return "a shared-message table at the undefined address";
    if (*count == 0 || *count > largestSharedIndexCount)
        return "a shared-message table of " + std::to_string(*count) + " indexes";
    // Version, index kind, message types, the smallest message shared, the
    // list and tree cutoffs, the message count, the index's and the
    // heap's addresses.
    const std::uint64_t indexSize = 14 + 2 * file.addressSize;
    const auto table = file.readBytes(*address, 4 + *count * indexSize + 4);
    if (!table || std::memcmp(table->data(), "SMTB", 4) != 0
        || !endsWithItsChecksum(table->data(), table->size()))
        return "a damaged shared-message table";
    for (std::uint64_t index = 0; index < *count; ++index) {
        const unsigned char* at = table->data() + 4 + index * indexSize;
        const std::uint64_t listCutoff = littleEndian(at + 8, 2);
        if (at[0] != 0 || at[1] > 1 || (littleEndian(at + 2, 2) & ~sharableTypeFlags) != 0
            || listCutoff > longestSharedList || littleEndian(at + 10, 2) > listCutoff + 1)
            return "a shared-message table with a damaged index";
    }
    return {};
}

/// Why HDF5 must not take the B-tree ranks of the message `message`: its
/// version and three ranks, none 0.
std::string treeRanksFault(const HeaderMessage& message)
{
    MessageFields fields(message.data, message.size);
    if (fields.number(1) != 0)
        return "a damaged B-tree 'K' values message";
    for (int rank = 0; rank < 3; ++rank) {
        const std::optional<std::uint64_t> value = fields.number(2);
        if (!value || *value == 0)
            return "a damaged B-tree 'K' values message";
    }
    return {};
}

/// Why HDF5 must not take the file space info of the message `message`:
/// version 0 gives the strategy and the free-space threshold, version 1 the
/// strategy, whether free space persists, the threshold, the page size, the
/// page end threshold and the end of addresses before the free-space
/// managers; both then the managers' addresses where free space persists.
std::string fileSpaceFault(const StoredFile& file, const HeaderMessage& message)
{
    MessageFields fields(message.data, message.size);
    const std::optional<std::uint64_t> version = fields.number(1);
    const std::optional<std::uint64_t> strategy = fields.number(1);
    const std::string damaged = "a damaged file space info message";
    if (!strategy || (version != 0 && version != 1))
        return damaged;
    // Version 0's strategies run from 1 (all, persisting) to 4; version 1's
    // from 0 to 3, paged being 1.
    constexpr std::uint64_t persistingStrategy = 1;
    constexpr std::uint64_t pagedStrategy = 1;
    if (version == 0) {
        if (*strategy < 1 || *strategy > 4 || !fields.number(file.lengthSize))
            return damaged;
        return *strategy == persistingStrategy ? refusalOf(Structure::persistentFreeSpace)
                                               : std::string();
    }
    const std::optional<std::uint64_t> persists = fields.number(1);
    const std::optional<std::uint64_t> threshold = fields.number(file.lengthSize);
    const std::optional<std::uint64_t> pageSize = fields.number(file.lengthSize);
    if (*strategy > 3 || !persists || !threshold || !pageSize || !fields.skip(2 + file.addressSize))
        return damaged;
    if (*persists != 0)
        return refusalOf(Structure::persistentFreeSpace);
    if (*strategy == pagedStrategy && *pageSize < smallestFileSpacePage)
        return "paged file space of " + std::to_string(*pageSize) + "-byte pages";
    return {};
}

/// Why HDF5 must not open a file whose superblock extension holds
/// `message`.
std::string extensionMessageFault(const StoredFile& file, const HeaderMessage& message)
{
    std::string refusal = messageRefusal(message.type);
    if (!refusal.empty())
        return refusal;
    switch (message.type) {
    case sharedTableType:
        return sharedTableFault(file, message);
    case treeRanksType:
        return treeRanksFault(message);
    case fileSpaceType:
        return fileSpaceFault(file, message);
    default:
        return {};
    }
}

} // namespace

std::optional<std::uint64_t> superblockExtensionAddress(const StoredFile& file)
{
    const std::optional<unsigned> version = superblockVersion(file);
    if (!version || *version > 3)
        return std::nullopt;
    // After the base address in every version: in versions 0 and 1, where
    // HDF5 1.6 kept the free-space address it never set.
    const std::optional<std::uint64_t> address = superblockAddress(file, *version, 1);
    if (!address || file.isUndefinedAddress(*address))
        return std::nullopt;
    return address;
}

std::string superblockFault(const StoredFile& file)
{
    const std::optional<unsigned> version = superblockVersion(file);
    if (!version || *version > 3 || endsBeforeItsEndOfAddresses(file))
        return {};
    // Versions 0 and 1 name the driver information block after the base,
    // extension and end addresses.
    if (*version < 2) {
        const std::optional<std::uint64_t> driver = superblockAddress(file, *version, 3);
        if (driver && !file.isUndefinedAddress(*driver))
            return refusalOf(Structure::driverInformationBlock);
    }
    const std::optional<std::uint64_t> extension = superblockExtensionAddress(file);
    if (!extension)
        return {};
    std::string fault;
    const bool sound = visitHeaderMessages(file, *extension, [&](const HeaderMessage& message) {
        fault = extensionMessageFault(file, message);
        return fault.empty();
    });
    return sound ? fault : "a damaged superblock extension";
}

} // namespace lumf::hdf5
