#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The link messages of a group's header, one a link, as HDF5 1.10 decodes
// them. A walk over the links of such a group decodes them all into a table
// before it hands on the first; one that does not decode leaves the table
// half filled, and HDF5 then frees what it never allocated. So each is
// checked as stored before HDF5 walks the group.

namespace lumf::hdf5 {

struct HeaderMessage;

/// The type of a link message.
inline constexpr unsigned linkMessageType = 0x06;

/// What keeps the link message `message` of a file whose addresses are
/// `addressSize` bytes wide from decoding, as a short text: a version or
/// flags HDF5 does not know, a link type or character set of none, a name
/// of length 0, a soft link to an empty path, an external link whose
/// information HDF5 would read past (none, a version or flags it does not
/// know, a file name or object path without its terminating NUL), or a
/// field that runs past the message. Empty when it decodes.
std::string linkMessageFault(const HeaderMessage& message, std::size_t addressSize);

/// A link as HDF5 1.10 decodes its message.
struct StoredLink {
    /// Up to its first zero byte, as HDF5 hands it on.
    std::string name;
    bool hard = false;
    /// Where the object of a hard link lies.
    std::uint64_t address = 0;
};

/// The link of the link message `message`; nothing where linkMessageFault
/// finds a fault.
std::optional<StoredLink> storedLink(const HeaderMessage& message, std::size_t addressSize);

} // namespace lumf::hdf5
