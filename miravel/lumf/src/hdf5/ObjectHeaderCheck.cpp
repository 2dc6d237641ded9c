#include "ObjectHeaderCheck.h"

#include "AttributeMessage.h"
#include "DatasetHeaderCheck.h"
#include "DenseStorage.h"
#include "FormatStructures.h"
#include "Hdf5Support.h"
#include "LinkMessage.h"
#include "ObjectHeaderMessages.h"
#include "StoredFile.h"
#include "SymbolTableGroup.h"
#include "WrittenFiles.h"

#include <optional>

namespace lumf::hdf5 {

namespace {

constexpr unsigned referenceCountMessageType = 0x16;

/// Why HDF5 must not load a header holding the reference count message
/// `message`, which it decodes as it loads the header: a version (0) and a
/// four-byte count, read whatever the message's size.
std::string referenceCountFault(const HeaderMessage& message)
{
    return message.size < 5 || message.data[0] != 0 ? "a damaged reference count message"
                                                    : std::string();
}

constexpr unsigned groupInfoMessageType = 0x0A;

/// Why HDF5 must not decode the group info message `message` (which it
/// does when a link is added to the group): a version (0), flags, and two
/// pairs of two-byte numbers, each where a flag says it is stored, read
/// whatever the message's size.
std::string groupInfoFault(const HeaderMessage& message)
{
    constexpr unsigned storesPhaseChange = 0x01;
    constexpr unsigned storesEstimates = 0x02;
    const unsigned flags = message.size >= 2 ? message.data[1] : ~0u;
    const std::size_t needed
        = 2 + (flags & storesPhaseChange ? 4 : 0) + (flags & storesEstimates ? 4 : 0);
    return message.size < 2 || message.data[0] != 0
            || (flags & ~(storesPhaseChange | storesEstimates)) != 0 || message.size < needed
        ? "a damaged group info message"
        : std::string();
}

/// True when HDF5 can load the header at `address`: one whose every message
/// can be reached, and whose reference count, which the load decodes, is
/// sound.
bool headerIsSound(const StoredFile& file, std::uint64_t address)
{
    bool sound = true;
    return visitHeaderMessages(file, address, [&](const HeaderMessage& message) {
        sound = message.type != referenceCountMessageType || referenceCountFault(message).empty();
        return sound;
    }) && sound;
}

/// What keeps HDF5 from decoding `message` of `file`; empty for a message
/// it decodes, or one it does not decode unchecked. The format table says
/// which types are refused wherever they lie (FormatStructures.h).
std::string messageFault(const StoredFile& file, const HeaderMessage& message)
{
    std::string refusal = messageRefusal(message.type);
    if (!refusal.empty())
        return refusal;
    switch (message.type) {
    case linkMessageType:
        return linkMessageFault(message, file.addressSize);
    case linkInfoMessageType:
        return denseLinksFault(file, message);
    case symbolTableMessageType:
        return symbolTableFault(file, message);
    case attributeMessageType:
        return attributeMessageFault(file, message);
    case attributeInfoMessageType:
        return denseAttributesFault(file, message);
    case referenceCountMessageType:
        return referenceCountFault(message);
    case groupInfoMessageType:
        return groupInfoFault(message);
    default:
        return {};
    }
}

constexpr unsigned headerLayoutMessageType = 0x08;

/// What one walk of the header at `address` finds: whether HDF5 can load
/// it (headerIsSound) and why HDF5 cannot use the object, short of its
/// dataset messages (firstObjectFault). A check asks both of nearly every
/// header, the verdict before a query and the fault before an opening.
struct HeaderFindings {
    bool sound = false;
    /// Empty when the header is sound and no message has a fault.
    std::string fault;
    /// Whether it holds a layout message: only then is it a dataset's,
    /// whose opening copies messages that are looked at on their own.
    bool holdsLayout = false;
};

HeaderFindings examineHeader(const StoredFile& file, std::uint64_t address)
{
    HeaderFindings found;
    bool countSound = true;
    // The walk goes on past a message's fault: the verdict needs every
    // message reached. The first fault is the one told, as before any
    // damage found after it.
    const bool walked = visitHeaderMessages(file, address, [&](const HeaderMessage& message) {
        if (message.type == referenceCountMessageType && !referenceCountFault(message).empty())
            countSound = false;
        found.holdsLayout = found.holdsLayout || message.type == headerLayoutMessageType;
        if (found.fault.empty())
            found.fault = messageFault(file, message);
        return true;
    });
    found.sound = walked && countSound;
    if (!walked && found.fault.empty())
        found.fault = "damaged object header";
    return found;
}

/// examineHeader, looked at once per file and address.
const HeaderFindings& rememberedFindings(const StoredFile& file, std::uint64_t address)
{
    thread_local AddressMemo<HeaderFindings> findings;
    return findings.find(file, address, [&] { return examineHeader(file, address); });
}

/// Why HDF5 cannot use the object whose header lies at `address`
/// (objectFaultAt).
std::string firstObjectFault(const StoredFile& file, std::uint64_t address)
{
    const HeaderFindings& found = rememberedFindings(file, address);
    if (!found.fault.empty() || !found.holdsLayout)
        return found.fault;
    return datasetMessagesFault(file, address);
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
/// they are left to HDF5. `readable` turns false when the file
/// cannot be read at all.
const StoredFile* fileToCheck(hid_t location, bool& readable)
{
    // The program's own file open for writing holds nothing to check.
    if (isFileWrittenHere(location)) {
        readable = true;
        return nullptr;
    }
    const StoredFile* file = storedFileOf(location);
    readable = file != nullptr;
    // Wider addresses than HDF5 itself can take are left to HDF5.
    return file && file->addressSize <= 8 ? file : nullptr;
}

} // namespace

bool objectHeaderIsSound(hid_t location, haddr_t address)
{
    QuietErrors quiet;
    bool readable = false;
    const StoredFile* file = fileToCheck(location, readable);
    return file ? rememberedFindings(*file, address).sound : readable;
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

std::string objectFaultAt(hid_t location, haddr_t address)
{
    QuietErrors quiet;
    bool readable = false;
    const StoredFile* file = fileToCheck(location, readable);
    if (!file)
        return readable ? std::string() : "the file's bytes cannot be read";
    thread_local AddressMemo<std::string> faults;
    return faults.find(*file, address, [&] { return firstObjectFault(*file, address); });
}

std::string objectFaultOf(hid_t object)
{
    QuietErrors quiet;
    H5O_info_t info {};
    if (H5Oget_info2(object, &info, H5O_INFO_BASIC) < 0)
        return {};
    return objectFaultAt(object, info.addr);
}

} // namespace lumf::hdf5
