#pragma once

#include <ov/color/Colorimetry.h>
#include <ov/color/Export.h>

#include <optional>
#include <string>
#include <string_view>

/// Tables of named white points and named RGB primaries. Names compare
/// without regard to case (upper-cased with the global locale) and must
/// match in length; values compare within 5e-5 per coordinate, and the first
/// matching row wins.
namespace ov::primaries {

OV_COLOR_EXPORT std::optional<Primaries> from_name(std::string_view name);
OV_COLOR_EXPORT std::optional<std::string> get_name(const Primaries& primaries);

} // namespace ov::primaries

namespace ov::whitepoint {

OV_COLOR_EXPORT std::optional<Chromaticity> from_name(std::string_view name);
OV_COLOR_EXPORT std::optional<std::string> get_name(const Chromaticity& whitePoint);

} // namespace ov::whitepoint
