#pragma once

// Locale-independent number text: reading and writing numbers with a full
// stop as decimal separator, splitting texts and printf-style formatting in
// the classic locale. The work is done once in ov-base (NumberText.cpp), so
// every library that uses it behaves the same whatever the user's locale is
// and its callers do not compile the number and stream machinery again. The
// number templates exist for every arithmetic type but bool and the wide
// character types.

#include <ov/base/Export.h>
#include <ov/base/StringConversion.h>

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <typeinfo>
#include <vector>

namespace ov {

/// What `parseNumber<T>(text)` found. `value` is meaningful only when
/// `error` is `std::errc{}`; `endedAtEnd` tells whether the number used up
/// the whole text. Callers that want a strict reading require both.
template <typename T> struct NumberParseResult {
    T value {};
    std::errc error {};
    bool endedAtEnd = false;

    bool isCompleteNumber() const { return error == std::errc {} && endedAtEnd; }
};

/// The shortest decimal text of a number: plain digits for integers; for
/// floating point the shortest text that reads back to the same value
/// (fixed notation unless scientific is shorter), "inf", and the NaN
/// spellings "nan", "nan(snan)" and "nan(ind)", each with "-" when the sign
/// bit is set. Throws std::range_error should the text not fit its buffer.
template <typename T> OV_BASE_EXPORT std::string printNumber(T value);

/// Reads a number at the start of a text after white space and at most one
/// "+": decimal integers, or floating point in fixed or scientific notation
/// (also "inf", "infinity" and "nan"). Non-ASCII characters never count as
/// digits. Never throws; see NumberParseResult.
template <typename T> OV_BASE_EXPORT NumberParseResult<T> parseNumber(const std::wstring& text);

/// Strict reading: true, and `value` written, only when the whole text is
/// one number (leading white space and one "+" allowed, nothing after it).
template <typename T> bool parseNumber(const std::wstring& text, T& value)
{
    const NumberParseResult<T> result = parseNumber<T>(text);
    if (!result.isCompleteNumber())
        return false;
    value = result.value;
    return true;
}

/// Lenient reading: the number at the start of the text, whatever follows
/// it ("45°" gives 45); no value when there is none or it is out of range.
template <typename T> std::optional<T> parseOptionalNumber(const std::wstring& text)
{
    const NumberParseResult<T> result = parseNumber<T>(text);
    if (result.error != std::errc {})
        return std::nullopt;
    return result.value;
}

/// Raises the error for a text that had to be a number of type T. `errorCode`
/// is the reading's error number (EINVAL, ERANGE) or 0 when characters were
/// left over: 0 and EINVAL throw std::invalid_argument, ERANGE
/// std::out_of_range, anything else std::system_error, each as a
/// TextErrorOf<...> of that type.
template <typename T>
[[noreturn]] OV_BASE_EXPORT void throwNumberParseError(int errorCode, const std::wstring& text);

namespace detail {

template <typename CharT> struct FormatArgument {
    void (*write)(std::basic_ostream<CharT>&, const void*);
    const void* value;
};

template <typename CharT, typename T>
void writeFormatArgument(std::basic_ostream<CharT>& stream, const void* value)
{
    stream << *static_cast<const T*>(value);
}

/// The value written by `write` through a wide stream in the classic
/// locale; `type` names it in the error.
OV_BASE_EXPORT std::wstring streamToWString(
    void (*write)(std::wostream&, const void*), const void* value, const std::type_info& type);

/// Defined for char and wchar_t.
template <typename CharT>
OV_BASE_EXPORT std::basic_string<CharT> formatWithArguments(std::basic_string_view<CharT> format,
    const FormatArgument<CharT>* arguments, std::size_t argumentCount);

} // namespace detail

/// A value written through a wide stream in the classic locale. Throws
/// std::invalid_argument when the stream fails.
template <typename T> std::wstring toWString(const T& value)
{
    return detail::streamToWString(&detail::writeFormatArgument<wchar_t, T>, &value, typeid(T));
}

inline std::wstring toWString(const std::wstring& value)
{
    return value;
}

/// The maximal runs of characters that are not among `separators`; empty
/// tokens never appear.
OV_BASE_EXPORT std::vector<std::wstring> splitText(
    const std::wstring& text, const wchar_t* separators);

// --- printf-style formatting ------------------------------------------------

/// printf-style formatting in the classic locale: each value is written
/// through a stream set up as its directive ("%g", "%.1f", "%5d", "%x",
/// "%1%", ...) describes. Throws std::invalid_argument for a malformed
/// directive or when the values do not match the directives in number.
template <typename CharT, typename... Args>
std::basic_string<CharT> formatText(const CharT* format, const Args&... values)
{
    const std::array<detail::FormatArgument<CharT>, sizeof...(Args)> arguments {
        detail::FormatArgument<CharT> { &detail::writeFormatArgument<CharT, Args>, &values }...
    };
    return detail::formatWithArguments<CharT>(
        std::basic_string_view<CharT>(format), arguments.data(), arguments.size());
}

} // namespace ov
