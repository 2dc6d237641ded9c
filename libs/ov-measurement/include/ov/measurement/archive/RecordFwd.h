#pragma once

namespace ov::measurement::archive {

/// The archive record of class T: `write` and `read` of the fields T
/// archives. An archived class befriends its own record, so the reader can
/// fill a blank object field by field without its ordinary constructors.
template <typename T> struct Record;

} // namespace ov::measurement::archive
