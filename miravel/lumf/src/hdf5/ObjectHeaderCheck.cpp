#include "ObjectHeaderCheck.h"

#include "Hdf5Support.h"
#include "LinkMessage.h"
#include "ObjectHeaderMessages.h"
#include "StoredFile.h"

#include <optional>

namespace lumf::hdf5 {

namespace {

/// True when HDF5 can load the header at `address`: one whose every message
/// can be reached.
bool headerIsSound(const StoredFile& file, std::uint64_t address)
{
    return visitHeaderMessages(file, address, [](const HeaderMessage&) { return true; });
}

/// headerIsSound, looked at once per file and address.
bool rememberedVerdict(const StoredFile& file, std::uint64_t address)
{
    thread_local AddressMemo<bool> verdicts;
    return verdicts.find(file, address, [&] { return headerIsSound(file, address); });
}

/// Why HDF5 cannot walk the links the header at `address` holds as link
/// messages (linkMessageFaultOf).
std::string firstLinkMessageFault(const StoredFile& file, std::uint64_t address)
{
    std::string fault;
    const bool sound = visitHeaderMessages(file, address, [&](const HeaderMessage& message) {
        if (message.type == linkMessageType)
            fault = linkMessageFault(message, file.addressSize);
        return fault.empty();
    });
    return sound ? fault : "damaged object header";
}

/// The address of the root group's header, as the superblock stores it:
/// after the fixed fields and three addresses in versions 2 and 3, in the
/// root's symbol table entry after four addresses and the entry's name
/// offset in versions 0 and 1.
std::optional<std::uint64_t> rootAddress(const StoredFile& file)
{
    constexpr std::size_t versionAt = 8;
    unsigned char version = 0;
    if (!file.read(versionAt, 1, &version))
        return std::nullopt;
    const std::size_t addressSize = file.addressSize;
    const std::uint64_t at = version >= 2 ? 12 + 3 * addressSize
        : version == 1                    ? 28 + 5 * addressSize
                                          : 24 + 5 * addressSize;
    unsigned char stored[8] {};
    if (!file.read(at, addressSize, stored))
        return std::nullopt;
    return littleEndian(stored, addressSize);
}

/// The file of `location` when its headers are to be checked; null when
/// they are taken as they are. `readable` turns false when the file
/// cannot be read at all.
const StoredFile* fileToCheck(hid_t location, bool& readable)
{
    const StoredFile* file = storedFileOf(location);
    readable = file != nullptr;
    // Wider addresses than HDF5 itself can take are left to HDF5.
    return file && file->readOnly && file->addressSize <= 8 ? file : nullptr;
}

} // namespace

bool objectHeaderIsSound(hid_t location, haddr_t address)
{
    QuietErrors quiet;
    bool readable = false;
    const StoredFile* file = fileToCheck(location, readable);
    return file ? rememberedVerdict(*file, address) : readable;
}

herr_t soundObjectInfo(
    hid_t group, const char* name, haddr_t address, H5O_info_t& info, hid_t linkAccess)
{
    if (!objectHeaderIsSound(group, address))
        return -1;
    return H5Oget_info_by_name2(group, name, &info, H5O_INFO_BASIC, linkAccess);
}

bool rootHeaderIsSound(const StoredFile& file)
{
    const std::optional<std::uint64_t> root = rootAddress(file);
    return root && headerIsSound(file, *root);
}

std::string linkMessageFaultOf(hid_t group)
{
    QuietErrors quiet;
    bool readable = false;
    const StoredFile* file = fileToCheck(group, readable);
    H5O_info_t info {};
    if (!file || H5Oget_info2(group, &info, H5O_INFO_BASIC) < 0)
        return {};
    thread_local AddressMemo<std::string> faults;
    return faults.find(*file, info.addr, [&] { return firstLinkMessageFault(*file, info.addr); });
}

} // namespace lumf::hdf5
