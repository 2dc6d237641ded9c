#pragma once

#include <cstdint>
#include <string>

namespace MIRAVEL::legacy::common {

/// Lenient readings of the legacy metadata's numeric texts: white space and
/// at most one "+" may lead, and the rest must be exactly one number in the
/// classic notation (never the user's locale); every other text gives 0, so
/// trailing white space gives 0 too. Characters outside ASCII never count.
int parseIntOrZero(const std::wstring& text);
double parseDoubleOrZero(const std::wstring& text);
double parseDoubleOrZero(const char* text);

/// Strict reading of an element count: white space and one "+" may lead,
/// decimal digits must follow, anything after them is ignored. Throws
/// std::invalid_argument "failed to interpret \"<text>\" as a number of type
/// ..." when no digit was read, std::out_of_range above 64 bits.
std::uint64_t parseCountStrict(const std::wstring& text);

} // namespace MIRAVEL::legacy::common
