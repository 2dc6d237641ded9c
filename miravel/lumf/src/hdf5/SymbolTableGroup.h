#pragma once

#include <string>

// A group of the oldest format keeps its links as the entries of symbol
// table nodes, indexed by a version 1 B-tree, their names in a local heap.
// HDF5 1.10 decodes them as stored when it walks the group.

namespace lumf::hdf5 {

struct StoredFile;
struct HeaderMessage;

/// The type of a symbol table message.
inline constexpr unsigned symbolTableMessageType = 0x11;

/// Why HDF5 cannot walk the links of the group whose symbol table message
/// is `symbolTable`, as a short text; empty when they decode.
std::string symbolTableFault(const StoredFile& file, const HeaderMessage& symbolTable);

} // namespace lumf::hdf5
