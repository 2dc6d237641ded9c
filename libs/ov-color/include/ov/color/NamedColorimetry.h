#pragma once

#include <ov/color/Colorimetry.h>

#include <optional>
#include <string>
#include <string_view>

/// Tables of named white points and named RGB primaries. Names compare
/// without regard to case (upper-cased with the global locale) and must
/// match in length; values compare within 5e-5 per coordinate, and the first
/// matching row wins.
namespace ov::primaries {

std::optional<Primaries> from_name(std::string_view name);
std::optional<std::string> get_name(const Primaries& primaries);

} // namespace ov::primaries

namespace ov::whitepoint {

std::optional<Chromaticity> from_name(std::string_view name);
std::optional<std::string> get_name(const Chromaticity& whitePoint);

} // namespace ov::whitepoint
