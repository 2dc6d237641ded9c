#pragma once

#include <optional>
#include <string>
#include <vector>

// A message of a header flagged shared stores no message, but where one
// lies: in the file's shared-message index (a fractal heap), or in the
// header of a committed object, such as a named datatype. HDF5 1.10 follows
// the reference and copies what it finds there.

namespace lumf::hdf5 {

struct StoredFile;
struct HeaderMessage;

/// The bit of a message's flags that says it is shared.
inline constexpr unsigned sharedMessageFlag = 0x02;

/// The data of the message of `reference`'s type that the shared
/// `reference` names, as stored; nothing, with the reason as a short text
/// in `fault`, when the reference or what it names is damaged or lies
/// outside the file.
std::optional<std::vector<unsigned char>> sharedMessageData(
    const StoredFile& file, const HeaderMessage& reference, std::string& fault);

} // namespace lumf::hdf5
