#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The messages of an object header as the file stores them: the first
// chunk's, then those of every continuation chunk the messages name.

namespace lumf::hdf5 {

struct StoredFile;

/// One message of an object header.
struct HeaderMessage {
    unsigned type = 0;
    /// Its flags: whether it is shared (its data then names where the
    /// message lies), constant, and so on.
    unsigned flags = 0;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

/// Hands the messages of the object header at the HDF5 address `address`
/// of `file` to `visit`, until it returns false. False when the header is
/// damaged: in neither format (version 1, or "OHDR" version 2), a chunk not
/// wholly below the file's end of addresses, overlapping another chunk of
/// the header (a continuation that leads back into the header, its first
/// chunk included), too short for its framing and one message header, or
/// together with the others longer than the file, a chunk of the newer
/// format without its signature or whose checksum does not match, a message
/// running past its chunk. Each chunk is checked before its messages are
/// visited; what lies after the message at which `visit` stopped is not
/// looked at.
bool visitHeaderMessages(const StoredFile& file, std::uint64_t address,
    const std::function<bool(const HeaderMessage&)>& visit);

} // namespace lumf::hdf5
