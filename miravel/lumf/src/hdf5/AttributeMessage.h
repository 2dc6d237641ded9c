#pragma once

#include <string>

// The attribute messages of an object header, one an attribute, as HDF5
// 1.10 decodes them: every one of an object's, whenever an attribute of it
// is looked for, trusting the sizes they declare.

namespace lumf::hdf5 {

struct StoredFile;
struct HeaderMessage;

/// The type of an attribute message.
inline constexpr unsigned attributeMessageType = 0x0c;

/// Why HDF5 cannot decode the attribute message `attribute` of `file`, as
/// a short text; empty when it decodes.
std::string attributeMessageFault(const StoredFile& file, const HeaderMessage& attribute);

} // namespace lumf::hdf5
