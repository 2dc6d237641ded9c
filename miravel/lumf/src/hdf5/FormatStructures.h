#pragma once

#include <span>
#include <string>

// Where a reader of the HDF5 checks starts. HDF5 1.10 trusts what it loads
// from a file far enough to read and write out of bounds, so every
// structure of its file format (superblock versions 0 to 3) and every type
// of object header message it may meet in a received file is named here,
// once, with how it is treated:
//   - checked: read from the file's bytes, as HDF5 will read it, before
//     HDF5 decodes it; the row names the file and function that do it;
//   - refused: a feature a material file never needs, whose opening or use
//     is refused with a reason that names it;
//   - never decoded: no HDF5 call the project makes on a received file
//     decodes it; the row says why.
// A structure or message type outside these rows does not exist for the
// checks: what HDF5 does not know is refused, and a new kind of structure
// HDF5 would read gets its row here first. The checks consult these rows
// for what they refuse (the object header walk, ObjectHeaderCheck.cpp; the
// superblock and its extension, SuperblockExtensionCheck.cpp; a dataset's
// layout, DatasetHeaderCheck.cpp), so there is no second list.

namespace lumf::hdf5 {

/// How the project treats one structure or message type of HDF5's format.
enum class Treatment {
    checked,
    refused,
    neverDecoded,
};

/// The structures of HDF5's file format, other than header messages.
enum class Structure {
    superblock,
    superblockExtension,
    driverInformationBlock,
    objectHeaderVersion1,
    objectHeaderVersion2,
    objectHeaderContinuationBlock,
    localHeap,
    globalHeap,
    fractalHeap,
    fractalHeapFreeSpace,
    version1GroupTree,
    symbolTableNode,
    version2NameTree,
    version2CreationOrderTree,
    sharedMessageTable,
    sharedMessageList,
    sharedMessageTreeIndex,
    persistentFreeSpace,
    singleChunkIndex,
    implicitChunkIndex,
    fixedArrayChunkIndex,
    extensibleArrayChunkIndex,
    version2TreeChunkIndex,
    version1TreeChunkIndex,
    virtualDatasetMapping,
    metadataCacheImage,
    rawData,
};

/// One row of the table: what it is, how it is treated, and, by treatment,
/// the file and function that check it, why a material file never needs
/// it, or why HDF5 never decodes it in the project's calls.
struct FormatRow {
    /// A noun phrase, as a refusal names it ("an external file list").
    const char* name;
    Treatment treatment;
    const char* how;
};

/// The row of `structure`.
const FormatRow& structureRow(Structure structure);

/// The row of header messages of `type`; that of any other type beyond the
/// last HDF5 1.10 defines.
const FormatRow& messageRow(unsigned type);

/// Every structure's row, in the order of Structure.
std::span<const FormatRow> structureRows();

/// Every message type's row, by type, the last one for any other type.
std::span<const FormatRow> messageRows();

/// Why `structure`, refused, is refused, as a short text that names it:
/// empty when the table does not refuse it.
std::string refusalOf(Structure structure);

/// Why a header message of `type`, refused, is refused, as a short text
/// that names it; empty when the table does not refuse messages of `type`.
std::string messageRefusal(unsigned type);

} // namespace lumf::hdf5
