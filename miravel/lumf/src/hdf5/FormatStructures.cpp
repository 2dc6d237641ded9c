/*
 * Answers, for a structure or header message type of the HDF5 format, how the project treats it:
 * checked, refused or never decoded. Two constant tables hold the answers, one indexed by
 * Structure and one by message type, with a last row that serves the types beyond the known ones.
 * The row lookups index these tables, and the refusal functions build on the lookups to turn a
 * refused row into a text and other rows into an empty string. Nothing here reads a file, and the
 * tables never change, so the functions share no mutable state and need no order of calls.
 */
#include "FormatStructures.h"

#include <array>
#include <cstdio>

namespace lumf::hdf5 {

namespace {

// In the order of Structure.
constexpr std::array structureTable = {
    FormatRow { "a superblock", Treatment::checked,
        "StoredFile.cpp: unopenedFile (where it lies, the widths of addresses and lengths, its "
        "base address, its end of addresses); SuperblockMark.cpp: superblockWriteMark; "
        "SuperblockExtensionCheck.cpp: superblockFault (the addresses of the driver information "
        "and of the extension); ObjectHeaderCheck.cpp: rootHeaderIsSound (the root's header); "
        "HDF5 itself compares the checksum of versions 2 and 3" },
    FormatRow { "a superblock extension", Treatment::checked,
        "SuperblockExtensionCheck.cpp: superblockFault, each message by its row here" },
    FormatRow { "a driver information block", Treatment::refused,
        "a material file is read through no special file driver" },
    FormatRow { "an object header of version 1", Treatment::checked,
        "ObjectHeaderMessages.cpp: visitHeaderMessages, for every header before HDF5 loads it "
        "(ObjectHeaderCheck.cpp)" },
    FormatRow { "an object header of version 2", Treatment::checked,
        "ObjectHeaderMessages.cpp: visitHeaderMessages, its checksum included" },
    FormatRow { "an object header continuation block", Treatment::checked,
        "ObjectHeaderMessages.cpp: visitHeaderMessages (MessageWalk::visitContinuations)" },
    FormatRow { "a local heap", Treatment::checked, "SymbolTableGroup.cpp: symbolTableFault" },
    FormatRow { "a global heap collection", Treatment::checked,
        "GlobalHeapCheck.cpp: heapReferenceIsSound, before a variable-length or reference "
        "value is read" },
    FormatRow { "a fractal heap", Treatment::checked,
        "FractalHeap.cpp: fractalHeapObject, for dense links, dense attributes and shared "
        "messages" },
    FormatRow { "a fractal heap's free-space manager", Treatment::neverDecoded,
        "HDF5 loads it only to insert an object into the heap or remove one, which the project "
        "does in files it writes" },
    FormatRow { "a version-1 B-tree of a group", Treatment::checked,
        "SymbolTableGroup.cpp: symbolTableFault" },
    FormatRow {
        "a symbol table node", Treatment::checked, "SymbolTableGroup.cpp: symbolTableFault" },
    FormatRow { "a version-2 B-tree of link or attribute names", Treatment::checked,
        "DenseStorage.cpp: denseLinksFault and denseAttributesFault (Version2Tree.cpp: "
        "forEachVersion2TreeRecord)" },
    FormatRow { "a version-2 B-tree of link or attribute creation order", Treatment::checked,
        "DenseStorage.cpp: denseLinksFault and denseAttributesFault, which count its records "
        "against those of the names" },
    FormatRow { "a shared-message table", Treatment::checked,
        "SuperblockExtensionCheck.cpp: superblockFault; SharedMessage.cpp: sharedHeapOf" },
    FormatRow { "a shared-message list", Treatment::neverDecoded,
        "HDF5 reads a shared message through its heap ID alone; the list is walked to share a "
        "new message, in files the project writes" },
    FormatRow { "a shared-message index B-tree", Treatment::neverDecoded,
        "as for the shared-message list: walked only to share a new message" },
    FormatRow { "persistent free-space managers", Treatment::refused,
        "a material file keeps no record of its free space" },
    FormatRow { "a single-chunk index", Treatment::checked,
        "DatasetHeaderCheck.cpp: layoutClass; ChunkedRead.cpp, before a chunk is read" },
    FormatRow { "an implicit chunk index", Treatment::checked,
        "DatasetHeaderCheck.cpp: layoutClass; ChunkedRead.cpp, before a chunk is read" },
    FormatRow { "a fixed array chunk index", Treatment::checked,
        "NewerChunkIndex.cpp: forEachFixedArrayChunk" },
    FormatRow { "an extensible array chunk index", Treatment::checked,
        "NewerChunkIndex.cpp: forEachExtensibleArrayChunk" },
    FormatRow { "a version-2 B-tree chunk index", Treatment::checked,
        "NewerChunkIndex.cpp: forEachVersion2TreeChunk" },
    FormatRow {
        "a version-1 B-tree chunk index", Treatment::checked, "ChunkTree.cpp: forEachTreeChunk" },
    FormatRow { "a virtual dataset mapping", Treatment::refused,
        "a material file keeps its data in itself; HDF5 decodes the mapping from a global heap "
        "when the dataset opens" },
    FormatRow { "a metadata cache image", Treatment::refused,
        "HDF5 would take the headers kept in the image for those the checks read in their "
        "place" },
    FormatRow { "raw data", Treatment::checked,
        "UnchunkedRead.cpp and ChunkedRead.cpp: what a read copies is checked against what the "
        "file stores" },
};

// By type, 0x00 to 0x18, then any other type.
constexpr std::array messageTable = {
    FormatRow { "a NIL message", Treatment::neverDecoded, "free space in a header, skipped" },
    FormatRow { "a dataspace message", Treatment::checked,
        "DatasetHeaderCheck.cpp: messagesFault (StoredShape.cpp: storedElementCount); "
        "AttributeMessage.cpp: attributeMessageFault" },
    FormatRow { "a link info message", Treatment::checked, "DenseStorage.cpp: denseLinksFault" },
    FormatRow { "a datatype message", Treatment::checked,
        "DatasetHeaderCheck.cpp: messagesFault (StoredShape.cpp: storedElementSize); "
        "AttributeMessage.cpp: attributeMessageFault" },
    FormatRow { "a fill value message of the old kind", Treatment::checked,
        "DatasetHeaderCheck.cpp: messagesFault, where the dataset has no fill value message of "
        "the new kind (only then does HDF5 decode it)" },
    FormatRow { "a fill value message", Treatment::checked,
        "DatasetHeaderCheck.cpp: messagesFault (storedFillSize)" },
    FormatRow { "a link message", Treatment::checked, "LinkMessage.cpp: linkMessageFault" },
    FormatRow {
        "an external file list", Treatment::refused, "a material file keeps its data in itself" },
    FormatRow { "a layout message", Treatment::checked,
        "DatasetHeaderCheck.cpp: layoutClass; its virtual class is refused (a virtual dataset "
        "mapping)" },
    FormatRow { "a bogus message", Treatment::refused, "HDF5 writes it only when testing itself" },
    FormatRow { "a group info message", Treatment::checked,
        "ObjectHeaderCheck.cpp: messageFault (HDF5 decodes it when a link is added to the "
        "group)" },
    FormatRow { "a filter pipeline message", Treatment::checked,
        "DatasetHeaderCheck.cpp: pipelineDeflates; ChunkFilters.cpp, before a chunk is undone" },
    FormatRow {
        "an attribute message", Treatment::checked, "AttributeMessage.cpp: attributeMessageFault" },
    FormatRow { "an object comment message", Treatment::neverDecoded,
        "the project never asks for an object's comment" },
    FormatRow { "a modification time message of the old kind", Treatment::neverDecoded,
        "the project asks for an object's basic information alone, without its times" },
    FormatRow { "a shared message table message", Treatment::checked,
        "SuperblockExtensionCheck.cpp: sharedTableFault, in the superblock extension; HDF5 "
        "decodes it nowhere else" },
    FormatRow { "an object header continuation message", Treatment::checked,
        "ObjectHeaderMessages.cpp: visitHeaderMessages" },
    FormatRow {
        "a symbol table message", Treatment::checked, "SymbolTableGroup.cpp: symbolTableFault" },
    FormatRow { "a modification time message", Treatment::neverDecoded,
        "the project asks for an object's basic information alone, without its times" },
    FormatRow { "a B-tree 'K' values message", Treatment::checked,
        "SuperblockExtensionCheck.cpp: treeRanksFault, in the superblock extension; HDF5 "
        "decodes it nowhere else" },
    FormatRow { "a driver information message", Treatment::refused,
        "a material file is read through no special file driver" },
    FormatRow {
        "an attribute info message", Treatment::checked, "DenseStorage.cpp: denseAttributesFault" },
    FormatRow { "a reference count message", Treatment::checked,
        "ObjectHeaderCheck.cpp: messageFault (HDF5 decodes it as it loads the header)" },
    FormatRow { "a file space info message", Treatment::checked,
        "SuperblockExtensionCheck.cpp: fileSpaceFault, in the superblock extension; HDF5 "
        "decodes it nowhere else" },
    FormatRow { "a metadata cache image message", Treatment::refused,
        "HDF5 would take the headers kept in the image for those the checks read in their "
        "place" },
    FormatRow {
        "a header message of unknown type", Treatment::refused, "HDF5 1.10 does not know it" },
};

// The largest type with a row of its own. Types count from 0x00, so 0x18 sits at index 24 and the
// row for other types at index 25. A row for a newly known type goes before that last one, and
// this constant rises with it.
constexpr unsigned lastKnownMessageType = 0x18;
// 0x18 + 2 is 26: the 25 rows from 0x00 to 0x18 and the one for other types. A dropped or doubled
// row would shift those after it and give types their neighbour's treatment, so it stops the
// build. Two swapped rows keep the count, so the order has to be kept by hand.
static_assert(messageTable.size() == lastKnownMessageType + 2);
// With 28 rows, rawData has to be 27. It marks the end of Structure for this count: a value added
// after it would pass the assertion and index past the table, so new values go before it, with
// their row at the same position. As above, the count says nothing about the order.
static_assert(structureTable.size() == std::size_t(Structure::rawData) + 1);

/// The text that refuses what `row` names, as `name` calls it.
std::string refusalText(const std::string& name, const FormatRow& row)
{
    // In a refused row `how` is the reason and lands in the text as it stands, so it has to read
    // well in parentheses: "persistent free-space managers (a material file keeps no record of its
    // free space)". In a checked row it names the checking code instead, and no text is made from
    // it.
    return row.treatment == Treatment::refused ? name + " (" + row.how + ")" : std::string();
}

} // namespace

const FormatRow& structureRow(Structure structure)
{
    // The index is not range-checked, so `structure` has to be one of the enumerators. The
    // reference points into a constant table and stays valid for the whole run.
    return structureTable[std::size_t(structure)];
}

const FormatRow& messageRow(unsigned type)
{
    // Types past 0x18 share the last row, so a type read from a file can be passed as it is,
    // whatever its value: 0x15 gives row 21, the attribute info message, while 0x19 and 0xff both
    // give row 25.
    return messageTable[type <= lastKnownMessageType ? type : lastKnownMessageType + 1];
}

std::span<const FormatRow> structureRows()
{
    // A view of the table itself, not a copy; the position of a row is the value of its Structure.
    return structureTable;
}

std::span<const FormatRow> messageRows()
{
    // The position of a row is its message type, except for the last: index 25 stands for the
    // types from 0x19 up, not for type 0x19 alone.
    return messageTable;
}

// Empty unless the structure's row is refused, which covers checked and never decoded alike. An
// empty result therefore does not mean that the structure has been checked, only that its presence
// is no reason to refuse the file.
std::string refusalOf(Structure structure)
{
    const FormatRow& row = structureRow(structure);
    return refusalText(row.name, row);
}

// The counterpart of refusalOf for a header message. A known type is named by its row; an unknown
// one also gets its number, since the row it shares with other unknown types cannot tell which was
// met.
std::string messageRefusal(unsigned type)
{
    const FormatRow& row = messageRow(type);
    // Asked of every message of every header walked: most are no refusal,
    // and make no text.
    if (row.treatment != Treatment::refused)
        return {};
    // For instance, type 0x09 gives "a bogus message (HDF5 writes it only when testing itself)".
    if (type <= lastKnownMessageType)
        return refusalText(row.name, row);
    // Room for the space, "0x", the eight hex digits of a 32-bit value and the terminating zero,
    // 12 bytes in all.
    char number[16];
    // Pads to two digits, as types are written in the tables' comment, and lets larger values
    // grow: 0x1f gives "a header message of unknown type 0x1f (HDF5 1.10 does not know it)".
    std::snprintf(number, sizeof number, " 0x%02x", type);
    return refusalText(row.name + std::string(number), row);
}

} // namespace lumf::hdf5
