#pragma once

#include "ObjectHeaderMessages.h"

#include <cstddef>
#include <optional>
#include <string>

// The attribute messages of an object header, one an attribute, as HDF5
// 1.10 decodes them: every one of an object's, whenever an attribute of it
// is looked for, trusting the sizes they declare.

namespace lumf::hdf5 {

struct StoredFile;

/// The type of an attribute message.
inline constexpr unsigned attributeMessageType = 0x0c;

/// Where the fields of an attribute message stored in place lie.
struct AttributeMessageFields {
    /// Up to its first zero byte, as HDF5 copies it.
    std::string name;
    /// Flagged shared where the message's flags say that it is.
    HeaderMessage datatype;
    HeaderMessage dataspace;
    /// What follows the dataspace, up to the message's end.
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
};

/// The fields of the attribute message `attribute`, stored in place (not
/// flagged shared), as HDF5 1.10 finds them; nothing, with the reason as a
/// short text in `fault`, when they run past its size, are of an unknown
/// version or flags, or the name is no text of its size. Its datatype and
/// dataspace are not looked at.
std::optional<AttributeMessageFields> attributeMessageFields(
    const HeaderMessage& attribute, std::string& fault);

/// Why HDF5 cannot decode the attribute message `attribute` of `file`, as
/// a short text; empty when it decodes.
std::string attributeMessageFault(const StoredFile& file, const HeaderMessage& attribute);

} // namespace lumf::hdf5
