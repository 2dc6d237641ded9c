#pragma once

#include <string>

// The BRDF parameter string of a legacy car-paint file: a first line naming
// the model and its lobe count, then a count of parameter chunks, each a
// text list "(v,v,...)" or a raw block 'B' of doubles.

namespace MIRAVEL::carpaint {

struct CarPaintBrdf;
class CarPaintColorTable;

/// True when `line` starts with `prefix` (letter case ignored) and an
/// integer follows it (leading blanks skipped); `count` receives it.
bool parsePrefixedCount(const std::string& line, const std::string& prefix, int& count);

/// Fills the BRDF record from the first chunk and the colour table from the
/// second (header) and third (values). Throws
/// CarPaintErrorOf<std::runtime_error>: "Cannot understand carpaint BRDF"
/// for an unknown first line or a lobe count outside 0 to 5, "Error in BRDF
/// parameter chunks" for fewer than three chunks, an unknown chunk mark or a
/// raw chunk longer than the text, "Unexpected character <c> in BRDF data
/// (chunk <i>, index <n>)", "Error parsing BRDF chunk <i>, index <n>)",
/// "First parameter chunk of car paint BRDF has wrong size"; and what the
/// colour table throws.
void parseCarPaintBrdf(const std::string& text, CarPaintBrdf& brdf, CarPaintColorTable& table);

} // namespace MIRAVEL::carpaint
