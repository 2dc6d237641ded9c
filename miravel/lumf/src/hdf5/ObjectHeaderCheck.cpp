#include "ObjectHeaderCheck.h"

#include "AttributeMessage.h"
#include "DatasetHeaderCheck.h"
#include "DenseStorage.h"
#include "FormatStructures.h"
#include "Hdf5Support.h"
#include "LinkMessage.h"
#include "ObjectAddresses.h"
#include "ObjectHeaderMessages.h"
#include "StoredAttributeValues.h"
#include "StoredFile.h"
#include "StoredShape.h"
#include "SymbolTableGroup.h"
#include "WrittenFiles.h"

#include <algorithm>
#include <optional>
#include <vector>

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
/// header, the verdict before a query and the fault before an opening; a
/// walk of a group asks what each of its links leads to, and how its own
/// links are indexed.
struct HeaderFindings {
    bool sound = false;
    /// Empty when the header is sound and no message has a fault.
    std::string fault;
    /// Whether it holds a layout message: only then is it a dataset's,
    /// whose opening copies messages that are looked at on their own.
    bool holdsLayout = false;
    /// The kind of object HDF5 takes it for, by the messages it holds
    /// (storedKind); unknown where HDF5 finds none.
    H5O_type_t kind = H5O_TYPE_UNKNOWN;
    /// The object's count of hard links, as HDF5 loads it.
    unsigned referenceCount = 1;
    /// The flags of its link info message: whether a group's links are
    /// tracked, and indexed, in creation order.
    unsigned linkInfoFlags = 0;
    /// Its attributes, as far as they are read from its bytes.
    HeaderAttributes attributes;
    /// A group's links where its header stores them all in place (link
    /// messages, and a link info message naming no dense storage), in the
    /// order of its messages; none where they lie elsewhere.
    std::optional<std::vector<StoredLink>> linksInPlace;
};

/// The kind of object HDF5 1.10 takes a header for, testing a group
/// first (a symbol table or link info message), then a dataset (a
/// datatype and a dataspace), then a named datatype (a datatype alone).
H5O_type_t storedKind(bool linksGroup, bool holdsDatatype, bool holdsDataspace)
{
    if (linksGroup)
        return H5O_TYPE_GROUP;
    if (holdsDatatype)
        return holdsDataspace ? H5O_TYPE_DATASET : H5O_TYPE_NAMED_DATATYPE;
    return H5O_TYPE_UNKNOWN;
}

/// The count of hard links a header of the first format keeps in its
/// prefix, after its version, a reserved byte and its count of messages;
/// nothing for the newer format, which keeps it in a message when it is
/// not 1.
std::optional<unsigned> firstFormatReferenceCount(const StoredFile& file, std::uint64_t address)
{
    unsigned char prefix[8] {};
    if (!file.read(address, sizeof prefix, prefix) || prefix[0] != 1)
        return std::nullopt;
    return unsigned(littleEndian(prefix + 4, 4));
}

HeaderFindings examineHeader(const StoredFile& file, std::uint64_t address)
{
    HeaderFindings found;
    bool countSound = true;
    bool linksGroup = false;
    bool holdsDatatype = false;
    bool holdsDataspace = false;
    bool linksElsewhere = false;
    std::vector<StoredLink> links;
    // The walk goes on past a message's fault: the verdict needs every
    // message reached. The first fault is the one told, as before any
    // damage found after it.
    const bool walked = visitHeaderMessages(file, address, [&](const HeaderMessage& message) {
        if (message.type == linkMessageType) {
            std::optional<StoredLink> link = storedLink(message, file.addressSize);
            linksElsewhere = linksElsewhere || !link;
            if (link)
                links.push_back(std::move(*link));
        }
        linksElsewhere = linksElsewhere || message.type == symbolTableMessageType
            || (message.type == linkInfoMessageType && namesDenseLinks(file, message));
        if (message.type == referenceCountMessageType) {
            countSound = countSound && referenceCountFault(message).empty();
            if (countSound)
                found.referenceCount = unsigned(littleEndian(message.data + 1, 4));
        }
        if (message.type == linkInfoMessageType && !linksGroup && message.size >= 2)
            found.linkInfoFlags = message.data[1];
        linksGroup = linksGroup || message.type == linkInfoMessageType
            || message.type == symbolTableMessageType;
        holdsDatatype = holdsDatatype || message.type == datatypeMessageType;
        holdsDataspace = holdsDataspace || message.type == dataspaceMessageType;
        found.holdsLayout = found.holdsLayout || message.type == headerLayoutMessageType;
        if (found.fault.empty())
            found.fault = messageFault(file, message);
        noteAttributes(file, message, found.attributes);
        return true;
    });
    found.sound = walked && countSound;
    if (!walked && found.fault.empty())
        found.fault = "damaged object header";
    found.kind = storedKind(linksGroup, holdsDatatype, holdsDataspace);
    if (found.kind == H5O_TYPE_GROUP && !linksElsewhere)
        found.linksInPlace = std::move(links);
    if (const std::optional<unsigned> count = firstFormatReferenceCount(file, address))
        found.referenceCount = *count;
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
    const StoredFile* file = storedFileOf(location);
    // The program's own file open for writing (never described) holds
    // nothing to check.
    readable = file != nullptr || isFileWrittenHere(location);
    // Wider addresses than HDF5 itself can take are left to HDF5.
    return file && file->addressSize <= 8 ? file : nullptr;
}

/// The attributes of the header at `address` of the file of `location`
/// where they may be read from its bytes: a header HDF5 can load with no
/// fault (objectFaultAt), of a file opened read-only whose headers are
/// checked; null where HDF5 is to be asked.
const HeaderAttributes* checkedAttributes(hid_t location, haddr_t address, const StoredFile*& file)
{
    bool readable = false;
    file = address == HADDR_UNDEF ? nullptr : fileToCheck(location, readable);
    if (!file || !file->readOnly)
        return nullptr;
    const HeaderFindings& found = rememberedFindings(*file, address);
    if (!found.sound || !objectFaultAt(location, address).empty())
        return nullptr;
    return &found.attributes;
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
    QuietErrors quiet;
    bool readable = false;
    const StoredFile* file = fileToCheck(group, readable);
    if (!file)
        return readable ? H5Oget_info_by_name2(group, name, &info, H5O_INFO_BASIC, linkAccess) : -1;
    const HeaderFindings& found = rememberedFindings(*file, address);
    if (!found.sound)
        return -1;
    // What the header holds is what HDF5's query would load it for; only a
    // header of no kind HDF5 knows is left to its query, which fails.
    if (found.kind == H5O_TYPE_UNKNOWN)
        return H5Oget_info_by_name2(group, name, &info, H5O_INFO_BASIC, linkAccess);
    info.type = found.kind;
    info.rc = found.referenceCount;
    info.addr = address;
    return 0;
}

std::optional<bool> storedLinksInCreationOrder(hid_t group, haddr_t address)
{
    QuietErrors quiet;
    bool readable = false;
    const StoredFile* file = fileToCheck(group, readable);
    if (!file || address == HADDR_UNDEF)
        return std::nullopt;
    const HeaderFindings& found = rememberedFindings(*file, address);
    if (!found.sound || found.kind != H5O_TYPE_GROUP)
        return std::nullopt;
    constexpr unsigned tracked = 0x01;
    constexpr unsigned indexed = 0x02;
    return (found.linkInfoFlags & (tracked | indexed)) == (tracked | indexed);
}

StoredLinksRead listLinksInPlace(
    hid_t group, haddr_t address, std::size_t maxLinks, std::vector<LinkedObject>& links)
{
    QuietErrors quiet;
    links.clear();
    bool readable = false;
    const StoredFile* file = address == HADDR_UNDEF ? nullptr : fileToCheck(group, readable);
    if (!file || !file->readOnly)
        return StoredLinksRead::askHdf5;
    const HeaderFindings& found = rememberedFindings(*file, address);
    if (!found.sound || !found.linksInPlace || !objectFaultAt(group, address).empty())
        return StoredLinksRead::askHdf5;
    const std::vector<StoredLink>& stored = *found.linksInPlace;
    if (stored.size() > maxLinks)
        return StoredLinksRead::tooMany;
    for (const StoredLink& link : stored) {
        LinkedObject listed { link.name, H5O_TYPE_UNKNOWN, 0, HADDR_UNDEF };
        if (link.hard) {
            // What HDF5's query of the object would load the header for.
            const HeaderFindings& object = rememberedFindings(*file, link.address);
            if (!object.sound || object.kind == H5O_TYPE_UNKNOWN)
                return StoredLinksRead::askHdf5;
            listed = { link.name, object.kind, object.referenceCount, link.address };
        }
        links.push_back(std::move(listed));
    }
    // HDF5 walks links stored in place in the order of their names.
    std::sort(links.begin(), links.end(),
        [](const LinkedObject& a, const LinkedObject& b) { return a.name < b.name; });
    const auto repeated = std::adjacent_find(links.begin(), links.end(),
        [](const LinkedObject& a, const LinkedObject& b) { return a.name == b.name; });
    // Two links of one name: which one a lookup by name finds is HDF5's to
    // tell.
    if (repeated != links.end())
        return StoredLinksRead::askHdf5;
    return StoredLinksRead::listed;
}

StoredAttributeRead readHeaderText(
    hid_t location, haddr_t address, const char* name, std::string& text, bool& utf8)
{
    QuietErrors quiet;
    const StoredFile* file = nullptr;
    const HeaderAttributes* attributes = checkedAttributes(location, address, file);
    return attributes ? readStoredText(*file, *attributes, name, text, utf8)
                      : StoredAttributeRead::askHdf5;
}

StoredAttributeRead readHeaderInt32(
    hid_t location, haddr_t address, const char* name, std::int32_t& number)
{
    QuietErrors quiet;
    const StoredFile* file = nullptr;
    const HeaderAttributes* attributes = checkedAttributes(location, address, file);
    return attributes ? readStoredInt32(*attributes, name, number) : StoredAttributeRead::askHdf5;
}

bool storedAttributesArePlain(hid_t location, haddr_t address)
{
    QuietErrors quiet;
    const StoredFile* file = nullptr;
    const HeaderAttributes* attributes = checkedAttributes(location, address, file);
    return attributes && holdsOnlyPlainAttributes(*file, *attributes);
}

bool rootHeaderIsSound(const StoredFile& file)
{
    const std::optional<std::uint64_t> root = rootAddress(file);
    return root && headerIsSound(file, *root);
}

std::optional<haddr_t> storedRootAddress(hid_t location)
{
    QuietErrors quiet;
    bool readable = false;
    const StoredFile* file = fileToCheck(location, readable);
    if (!file || !file->readOnly)
        return std::nullopt;
    const std::optional<std::uint64_t> root = rootAddress(*file);
    if (!root || *root >= std::uint64_t(HADDR_UNDEF))
        return std::nullopt;
    return haddr_t(*root);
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
    // A reading asks about one object several times in a row (its links,
    // then each attribute): its address is kept (ObjectAddresses.h).
    const haddr_t address = addressOfObject(object);
    if (address == HADDR_UNDEF)
        return {};
    return objectFaultAt(object, address);
}

} // namespace lumf::hdf5
