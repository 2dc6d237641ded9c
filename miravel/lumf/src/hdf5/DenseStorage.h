#pragma once

#include <string>

// A group of more than a few links, and an object of more than a few
// attributes, keeps them in dense storage: the messages lie in a fractal
// heap, indexed by version 2 B-trees of their names (and of their creation
// order). HDF5 1.10 decodes every one of them into a table before a walk
// hands on the first, trusting what it reads.

namespace lumf::hdf5 {

struct StoredFile;
struct HeaderMessage;

/// The type of a link info message.
inline constexpr unsigned linkInfoMessageType = 0x02;
/// The type of an attribute info message.
inline constexpr unsigned attributeInfoMessageType = 0x15;

/// Why HDF5 cannot list the links that the link info message `linkInfo`
/// of `file` keeps in dense storage, as a short text; empty when they
/// decode, or when the message names no dense storage.
std::string denseLinksFault(const StoredFile& file, const HeaderMessage& linkInfo);

/// The same for the attributes that the attribute info message
/// `attributeInfo` keeps in dense storage.
std::string denseAttributesFault(const StoredFile& file, const HeaderMessage& attributeInfo);

/// Whether the link info message `linkInfo` of `file` names dense storage
/// (a heap at a defined address), or does not decode: where it is false,
/// the group's links are the link messages of its header.
bool namesDenseLinks(const StoredFile& file, const HeaderMessage& linkInfo);

/// The same for the attribute info message `attributeInfo`.
bool namesDenseAttributes(const StoredFile& file, const HeaderMessage& attributeInfo);

} // namespace lumf::hdf5
