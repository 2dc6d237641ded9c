/*
 * Turns metadata text into typed property values. parseValue picks a parser by the declared type
 * name and works out the kind from the text itself when it does not know the name. Numbers share
 * one path: numberText trims the text to a form std::from_chars accepts, and parseWhole converts
 * it and refuses leftovers. Where a number cannot be read, parseIntegerText and parseDecimalText
 * give an empty optional and parseBool gives false; parseValue turns these into a zero or false of
 * the declared type.
 */
#include <lumf/metadata/PropertyValueParsing.h>

#include "resource/LumfLog.h"

#include <ov/base/StringConversion.h>

#include <boost/date_time/posix_time/time_formatters.hpp>

#include <charconv>
#include <system_error>

namespace lumf {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// The number text of the common rule: ASCII, leading blanks and one '+'
/// dropped.
std::string numberText(const std::wstring& text)
{
    std::string ascii = ov::to_plain_ascii_string(text, '?');
    // std::from_chars skips no blanks and takes no plus sign, so both go here: " +42" becomes
    // "42". Trailing blanks stay and make parseWhole refuse the text.
    std::size_t start = 0;
    while (start < ascii.size() && isBlank(ascii[start]))
        ++start;
    if (start < ascii.size() && ascii[start] == '+')
        ++start;
    return ascii.substr(start);
}

/// The whole text as one number of type T; empty on a partial read, no
/// digits or a range error.
template <typename T, typename... Format>
std::optional<T> parseWhole(const std::string& text, Format... format)
{
    T value {};
    const char* last = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), last, value, format...);
    // Without the pointer check "2020-01-31" would pass as the number 2020 and never reach the
    // date step of parseUntypedValue.
    if (result.ec != std::errc() || result.ptr != last)
        return std::nullopt;
    return value;
}

/// Lower-case ASCII; every other character becomes '?', so it matches no
/// keyword.
std::string lowerAscii(const std::wstring& text)
{
    std::string ascii = ov::to_plain_ascii_string(text, '?');
    for (char& c : ascii)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ascii;
}

LumfPropertyValue parseBooleanValue(const std::wstring& text)
{
    const std::string word = lowerAscii(text);
    if (word == "yes" || word == "true")
        return true;
    if (word == "no" || word == "false")
        return false;
    // Text other than the four keywords has to be 0 or 1; "maybe" or "2" ends as false, not as an
    // error.
    bool value = false;
    return parseBool(text, value) && value;
}

/// A value of the first kind the text can be: float, int, 0/1, date; else
/// the text.
LumfPropertyValue parseUntypedValue(const std::wstring& text)
{
    if (const std::optional<float> decimal = parseDecimalText(text))
        return *decimal;
    if (const std::optional<std::int32_t> integer = parseIntegerText(text))
        return *integer;
    bool flag = false;
    if (parseBool(text, flag))
        return flag;
    boost::posix_time::ptime instant(boost::posix_time::not_a_date_time);
    if (parseDateTime(text, instant)) {
        std::wstring iso = boost::posix_time::to_iso_extended_wstring(instant);
        LUMF_LOG(info) << L"recognized " << text << L" as date and converted to iso standard "
                       << iso;
        return iso;
    }
    return text;
}

} // namespace

std::optional<std::int32_t> parseIntegerText(const std::wstring& text)
{
    return parseWhole<std::int32_t>(numberText(text));
}

std::optional<float> parseDecimalText(const std::wstring& text)
{
    return parseWhole<float>(numberText(text), std::chars_format::general);
}

bool parseBool(const std::wstring& text, bool& value)
{
    // Eight bits are enough: 300 fails as a range error, 2 fails the test below, and `value` keeps
    // its old content in both cases.
    const std::optional<std::int8_t> number = parseWhole<std::int8_t>(numberText(text));
    if (!number || (*number != 0 && *number != 1))
        return false;
    value = *number == 1;
    return true;
}

LumfPropertyValue parseValue(const std::wstring& text, const std::wstring& typeName)
{
    const std::string type = lowerAscii(typeName);
    if (type == "boolean")
        return parseBooleanValue(text);
    // The default fixes the kind as well as the value: unreadable text becomes the float 0 here
    // and the integer 0 below, so the result still has the declared type.
    if (type == "decimal")
        return parseDecimalText(text).value_or(0.0f);
    if (type == "integer")
        return parseIntegerText(text).value_or(0);
    if (type == "string" || type == "enumeration")
        return text;
    return parseUntypedValue(text);
}

} // namespace lumf
