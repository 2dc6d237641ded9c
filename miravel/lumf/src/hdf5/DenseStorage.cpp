#include "DenseStorage.h"

#include "AttributeMessage.h"
#include "FractalHeap.h"
#include "LinkMessage.h"
#include "ObjectHeaderMessages.h"
#include "StoredFile.h"
#include "Version2Tree.h"

#include <functional>
#include <optional>
#include <unordered_set>

namespace lumf::hdf5 {

namespace {

/// The flags of a link or attribute info message: whether creation order
/// is tracked (the largest index given out so far is then stored), and
/// whether it is indexed (by a B-tree of its own).
constexpr unsigned tracksCreationOrder = 0x01;
constexpr unsigned indexesCreationOrder = 0x02;

/// How one kind of dense storage is stored: the messages its heap holds,
/// and the records of its two indexes, each with a heap ID of `idSize`
/// bytes.
struct DenseKind {
    /// "link" or "attribute".
    const char* name;
    unsigned messageType;
    /// The bytes of the largest creation index, when tracked.
    std::size_t creationIndexBytes;
    std::size_t idSize;
    unsigned nameRecord;
    std::size_t nameRecordSize;
    std::size_t nameRecordIdAt;
    unsigned orderRecord;
    std::size_t orderRecordSize;
    std::size_t orderRecordIdAt;
    /// Where a record keeps the message's flags (whether it is shared),
    /// past its ID; none for links.
    std::optional<std::size_t> recordFlagsAt;
};

// A link record: its name's hash, or its creation order, and its heap ID.
const DenseKind denseLinks { "link", linkMessageType, 8, 7, version2TreeRecord::linkName, 11, 4,
    version2TreeRecord::linkCreationOrder, 15, 8, std::nullopt };
// An attribute record: its heap ID, flags and creation order, then (by
// name) its name's hash.
const DenseKind denseAttributes { "attribute", attributeMessageType, 2, 8,
    version2TreeRecord::attributeName, 17, 0, version2TreeRecord::attributeCreationOrder, 13, 0,
    8 };

/// Where an info message keeps its dense storage.
struct DensePlace {
    std::uint64_t heap = 0;
    std::uint64_t nameIndex = 0;
    std::optional<std::uint64_t> orderIndex;
};

/// The places the info message `info` names for `kind`; nothing, with the
/// reason in `fault`, when it does not decode.
std::optional<DensePlace> densePlaceOf(
    const StoredFile& file, const HeaderMessage& info, const DenseKind& kind, std::string& fault)
{
    // Made only for a fault: every group's header is asked.
    const auto what = [&] { return std::string(kind.name) + " info message"; };
    if (info.size < 2) {
        fault = "a " + what() + " that runs past its size";
        return std::nullopt;
    }
    const unsigned flags = info.data[1];
    if (info.data[0] != 0 || (flags & ~(tracksCreationOrder | indexesCreationOrder)) != 0) {
        fault = "a " + what() + " of unknown version or flags";
        return std::nullopt;
    }
    const std::size_t addressSize = file.addressSize;
    const std::size_t placesAt = 2 + (flags & tracksCreationOrder ? kind.creationIndexBytes : 0);
    const std::size_t places = flags & indexesCreationOrder ? 3 : 2;
    if (info.size < placesAt + places * addressSize) {
        fault = "a " + what() + " that runs past its size";
        return std::nullopt;
    }
    const unsigned char* at = info.data + placesAt;
    DensePlace place { littleEndian(at, addressSize), littleEndian(at + addressSize, addressSize),
        std::nullopt };
    if (places == 3)
        place.orderIndex = littleEndian(at + 2 * addressSize, addressSize);
    return place;
}

/// Checks the dense storage of `kind` that `info` names: every record of
/// its indexes must lead to a message of its heap that `decodes`, and the
/// indexes must count the same messages.
std::string denseStorageFault(const StoredFile& file, const HeaderMessage& info,
    const DenseKind& kind, const std::function<std::string(const HeaderMessage&)>& decodes)
{
    std::string fault;
    const std::optional<DensePlace> place = densePlaceOf(file, info, kind, fault);
    if (!place)
        return fault;
    // Few links or attributes stay in the object's header.
    if (file.isUndefinedAddress(place->heap))
        return {};
    const std::string storage = "dense " + std::string(kind.name) + " storage with ";
    if (file.isUndefinedAddress(place->nameIndex)
        || (place->orderIndex && file.isUndefinedAddress(*place->orderIndex)))
        return storage + "an index missing";
    FractalHeap heap(file, place->heap);
    // A message both indexes lead to is decoded once. Its ID, at most 8
    // bytes, is kept as a number.
    std::unordered_set<std::uint64_t> decoded;
    const auto visitIndex = [&](std::uint64_t index, unsigned type, std::size_t recordSize,
                                std::size_t idAt, std::uint64_t& records) {
        std::string treeFault;
        const bool walked = forEachVersion2TreeRecord(
            file, index, type, recordSize,
            [&](const unsigned char* record) {
                ++records;
                const unsigned char* id = record + idAt;
                if (!decoded.insert(littleEndian(id, kind.idSize)).second)
                    return true;
                const std::optional<std::vector<unsigned char>> bytes
                    = heap.object(id, kind.idSize, fault);
                if (!bytes)
                    return false;
                const unsigned flags = kind.recordFlagsAt ? id[*kind.recordFlagsAt] : 0;
                fault = decodes({ kind.messageType, flags, bytes->data(), bytes->size() });
                return fault.empty();
            },
            treeFault);
        if (!walked && fault.empty())
            fault = treeFault;
        return walked;
    };
    std::uint64_t named = 0;
    if (!visitIndex(
            place->nameIndex, kind.nameRecord, kind.nameRecordSize, kind.nameRecordIdAt, named))
        return storage + fault;
    std::uint64_t ordered = 0;
    if (place->orderIndex
        && !visitIndex(*place->orderIndex, kind.orderRecord, kind.orderRecordSize,
            kind.orderRecordIdAt, ordered))
        return storage + fault;
    if (place->orderIndex && ordered != named)
        return storage + "indexes of different counts";
    return {};
}

/// Whether the info message `info` of `file`, of dense storage of `kind`,
/// names a heap at a defined address, or does not decode.
bool namesDenseStorage(const StoredFile& file, const HeaderMessage& info, const DenseKind& kind)
{
    std::string fault;
    const std::optional<DensePlace> place = densePlaceOf(file, info, kind, fault);
    return !place || !file.isUndefinedAddress(place->heap);
}

} // namespace

bool namesDenseLinks(const StoredFile& file, const HeaderMessage& linkInfo)
{
    return namesDenseStorage(file, linkInfo, denseLinks);
}

bool namesDenseAttributes(const StoredFile& file, const HeaderMessage& attributeInfo)
{
    return namesDenseStorage(file, attributeInfo, denseAttributes);
}

std::string denseLinksFault(const StoredFile& file, const HeaderMessage& linkInfo)
{
    return denseStorageFault(file, linkInfo, denseLinks,
        [&](const HeaderMessage& link) { return linkMessageFault(link, file.addressSize); });
}

std::string denseAttributesFault(const StoredFile& file, const HeaderMessage& attributeInfo)
{
    return denseStorageFault(file, attributeInfo, denseAttributes,
        [&](const HeaderMessage& attribute) { return attributeMessageFault(file, attribute); });
}

} // namespace lumf::hdf5
