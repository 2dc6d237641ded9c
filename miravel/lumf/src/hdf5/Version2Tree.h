#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A version 2 B-tree as stored: a header ("BTHD"), internal nodes ("BTIN")
// and leaves ("BTLF"), each closed by its checksum. HDF5 1.10 sizes what it
// decodes of a node by the record counts that lead to it, and a walk over
// the tree by the total the header gives, trusting both. The newer chunk
// index, and the name and creation-order indexes of dense link and
// attribute storage (and of a fractal heap's huge objects), are such trees.

namespace lumf::hdf5 {

struct StoredFile;

/// The record types read here.
namespace version2TreeRecord {
/// A huge object of a fractal heap, not filtered, found by its ID.
inline constexpr unsigned hugeObject = 1;
/// A chunk of a dataset, not filtered and filtered.
inline constexpr unsigned chunk = 10;
inline constexpr unsigned filteredChunk = 11;
/// A link of dense storage, by the hash of its name and by creation order.
inline constexpr unsigned linkName = 5;
inline constexpr unsigned linkCreationOrder = 6;
/// An attribute of dense storage, by the hash of its name and by creation
/// order.
inline constexpr unsigned attributeName = 8;
inline constexpr unsigned attributeCreationOrder = 9;
} // namespace version2TreeRecord

/// Calls `visit` with the bytes of each record of the version 2 B-tree
/// whose header lies at `header` in `file`, in the tree's order (the
/// records of a child before the record of its parent that follows it),
/// while it returns true. The tree must hold records of `type`, each of
/// `recordSize` bytes. False when `visit` returned false; false with the
/// reason in `fault` when the tree is damaged: a block (a node as large as
/// the header says a node is) not wholly below the file's end of
/// addresses, without its signature, of another version or
/// record type, or whose checksum does not match; a node size too small
/// for a record, or a depth beyond maxTreeDepth; a node of more records
/// than its size holds; a count of records in a subtree, or in the whole
/// tree, that is not the count of records found there, or exceeds what the
/// file has bytes for.
bool forEachVersion2TreeRecord(const StoredFile& file, std::uint64_t header, unsigned type,
    std::size_t recordSize, const std::function<bool(const unsigned char*)>& visit,
    std::string& fault);

} // namespace lumf::hdf5
