#pragma once

#include <lumf/resource/TrichromaticSpace.h>

#include <optional>
#include <string>

namespace lumf::resource {

/// The trichromatic space a text such as "sRGB,E" or "AdobeRGB" names:
/// primaries and, optionally, a white point, separated by commas (blanks
/// around the pieces are ignored). Without a white point the primaries' own
/// one applies. Absent when no piece names primaries; pieces left over make
/// the result absent when `strict`, otherwise they are ignored with the
/// warning "Unknown/invalid sub-strings in color space string '<text>'
/// ignored." on the "Lumf" channel. Thread-safe.
std::optional<TrichromaticSpace> parseColorSpaceString(const std::string& text, bool strict);

} // namespace lumf::resource
