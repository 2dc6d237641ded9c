#pragma once

// Every rename of a geometry in the process is counted, so that the answers
// remembered for lookups by name can tell with one read that no name has
// changed since they were checked.

#include <cstdint>

namespace ov::measurement::detail {

/// The number of Geometry::setName calls so far.
std::uint64_t geometryRenameCount();

} // namespace ov::measurement::detail
