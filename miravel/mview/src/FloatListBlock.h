#pragma once

#include <iosfwd>
#include <vector>

namespace MIRAVEL::mview::detail {

/// A list of floats in a scene file: u64 count, then the values, raw up to
/// 1024 bytes and compressed beyond (nothing for an empty list).
void writeFloatList(std::ostream& stream, const std::vector<float>& values);
/// Checks the count against the input before allocating.
std::vector<float> readFloatList(std::istream& stream);

} // namespace MIRAVEL::mview::detail
