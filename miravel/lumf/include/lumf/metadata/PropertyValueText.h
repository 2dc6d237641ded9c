#pragma once

#include <lumf/metadata/LumfPropertyValue.h>

#include <ostream>

namespace lumf {

/// Writes the text form of a value in the classic locale with default
/// stream formatting: bool "1"/"0", floats by the %g rule with precision 6,
/// vectors and arrays in brackets with single blanks ("[1 2]", a 2-D array
/// "[1 2][3 4]", a 3-D one "[[1 2][3 4] [5 6][7 8]]", empty ones nothing),
/// a 3 x 3 matrix as three lines, a Vec3f as "x y z", a 2-int vector as
/// "(a, b)". The stream's own locale and flags are left as they were.
/// Throws std::bad_variant_access for a value without an alternative.
std::wostream& writeValueText(std::wostream& out, const LumfPropertyValue& value);

} // namespace lumf
