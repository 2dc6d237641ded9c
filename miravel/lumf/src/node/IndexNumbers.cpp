/*
 * Parses a string made up entirely of decimal digits into a 64-bit value, passing EINVAL for empty
 * or non-digit text and ERANGE for overflow.
 */
#include <lumf/node/NodeTreeEditing.h>

#include <ov/base/NumberText.h>
#include <ov/base/StringConversion.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace lumf {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::uint64_t parseUnsignedNumber(const std::string& text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit))
        ov::throwNumberParseError<std::uint64_t>(EINVAL, ov::latin1_to_wstring(text));
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // With value 1844674407370955161, a digit 5 just reaches the maximum, while 6 lowers the
        // limit to 1844674407370955160 and is refused.
        if (value > (largest - digit) / 10)
            ov::throwNumberParseError<std::uint64_t>(ERANGE, ov::latin1_to_wstring(text));
        value = value * 10 + digit;
    }
    return value;
}

} // namespace lumf
