/*
 * Parses numbers from legacy text under two policies: the int and double readers turn unreadable
 * text into zero, while the count reader throws.
 */
#include <miravel/legacy/LegacyNumbers.h>

#include <ov/base/NumberText.h>
#include <ov/base/StringConversion.h>

#include <system_error>

namespace MIRAVEL::legacy::common {

// A zero result can mean either a stored zero or text that did not parse; callers cannot tell them
// apart.
int parseIntOrZero(const std::wstring& text)
{
    int value = 0;
    return ov::parseNumber(text, value) ? value : 0;
}

double parseDoubleOrZero(const std::wstring& text)
{
    double value = 0.0;
    return ov::parseNumber(text, value) ? value : 0.0;
}

// A null pointer is read as empty text.
double parseDoubleOrZero(const char* text)
{
    // Bytes outside ASCII become characters that are never part of a number.
    return parseDoubleOrZero(ov::latin1_to_wstring(text ? std::string(text) : std::string()));
}

// Meant for values where a silent zero would be wrong: the parser's error code and the text go
// into the exception.
std::uint64_t parseCountStrict(const std::wstring& text)
{
    const ov::NumberParseResult<std::uint64_t> result = ov::parseNumber<std::uint64_t>(text);
    if (result.error != std::errc {})
        ov::throwNumberParseError<std::uint64_t>(static_cast<int>(result.error), text);
    return result.value;
}

} // namespace MIRAVEL::legacy::common
