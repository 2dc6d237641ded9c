/*
 * Turns numbers into text and back, and fills printf-like formats, without influence from the
 * global locale. Numbers go through std::to_chars and std::from_chars; parsing reports its outcome
 * in a result object, and a separate function turns an error code into an exception. Formatting
 * reads directives one at a time, renders each argument through a stream set up for it, and checks
 * that directives and arguments match in number. The templates are defined here, so the
 * instantiations decide which types can be used.
 */
#include <ov/base/NumberText.h>

#include <ov/base/Demangle.h>
#include <ov/base/StringConversion.h>
#include <ov/base/TextError.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <type_traits>

namespace ov {

namespace detail {

namespace {

// Ample for the shortest form of a floating-point number; a 64-bit integer needs at most 20
// characters.
constexpr std::size_t numberTextBufferSize = 50;

// The text of a number that could not be read, for an error message: UTF-8,
// or ASCII with "?" should the text not even be valid Unicode.
std::string numberTextForMessage(const std::wstring& text)
{
    try {
        return wstring_to_utf8(text);
    } catch (const std::range_error&) {
        return to_plain_ascii_string(text, '?');
    }
}

// Compares against fixed characters, since std::isspace depends on the C locale and is undefined
// for negative char values.
bool isNumberTextSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading white space and one "+" are skipped; a second "+" stays, so "++1"
// is not a number.
std::size_t skipNumberLead(const std::string& ascii)
{
    // std::from_chars accepts neither leading white space nor "+", so both have to be passed here.
    // Space after the sign is skipped too: " + 5" gives the position of the "5".
    std::size_t pos = 0;
    bool plusSeen = false;
    while (pos < ascii.size()) {
        const char c = ascii[pos];
        if (isNumberTextSpace(c)) {
            ++pos;
        } else if (c == '+' && !plusSeen) {
            plusSeen = true;
            ++pos;
        } else {
            break;
        }
    }
    return pos;
}

template <typename T> std::string plainNumberText(T value)
{
    // The buffer holds the largest value in fixed notation: a double has up to 309 digits before
    // the point, plus sign, point and six decimals, which is 317 of the 372 characters provided.
    if constexpr (std::is_floating_point_v<T>) {
        // "%f" without the C locale's say in the decimal separator.
        std::vector<char> buffer(std::numeric_limits<T>::max_exponent10 + 64);
        const auto [end, ec] = std::to_chars(
            buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 6);
        if (ec != std::errc {})
            return "?";
        return std::string(buffer.data(), end);
    } else {
        return std::to_string(value);
    }
}

// Prints the value by another route than the one that failed, so the message can still show it. A
// full buffer becomes std::range_error, other codes std::system_error.
template <typename T> [[noreturn]] void throwPrintNumberError(T value, std::errc error)
{
    const std::string message = "failed to print number (" + plainNumberText(value) + ") of type "
        + typeName<T>() + " to string buffer of size " + std::to_string(numberTextBufferSize);
    if (error == std::errc::value_too_large)
        throw std::range_error(message);
    throw std::system_error(std::make_error_code(error), message);
}

// The NaN spellings distinguish signalling NaNs and the platform's default
// NaN (negative, payload exactly the quiet bit) from other quiet NaNs.
template <typename T> const char* nanSpelling(T value)
{
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    // The bit tests fit only the 4- and 8-byte IEEE formats; a wider long double gets the plain
    // spelling.
    if constexpr (std::numeric_limits<T>::is_iec559 && (sizeof(T) == 4 || sizeof(T) == 8)) {
        // digits counts the implicit leading bit, which is not stored. For float that is 24 - 1 =
        // 23 mantissa bits, so the quiet bit is bit 22 and the payload mask 0x7FFFFF.
        constexpr int mantissaBits = std::numeric_limits<T>::digits - 1;
        constexpr Bits quietBit = Bits { 1 } << (mantissaBits - 1);
        constexpr Bits payloadMask = (Bits { 1 } << mantissaBits) - 1;
        const auto bits = std::bit_cast<Bits>(value);
        const Bits payload = bits & payloadMask;
        // The caller has already established that the value is a NaN, so a clear quiet bit means a
        // signalling one.
        if ((payload & quietBit) == 0)
            return "nan(snan)";
        if (std::signbit(value) && payload == quietBit)
            return "nan(ind)";
        return "nan";
    } else {
        return "nan";
    }
}

template <typename T> std::string printFloatingPoint(T value)
{
    std::string text;
    // The sign is taken from its bit, because a comparison with zero would miss -0.0 and negative
    // NaNs. They print as "-0" and, for example, "-nan(ind)".
    if (std::signbit(value)) {
        text = "-";
    }
    if (std::isnan(value))
        return text + nanSpelling(value);
    const T magnitude = std::fabs(value);
    if (std::isinf(magnitude))
        return text + "inf";

    std::array<char, numberTextBufferSize> buffer {};
    // Without a format or precision, std::to_chars writes the shortest text that reads back as the
    // same value, so 0.1 gives "0.1". The sign is already in the text, hence the magnitude.
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
    if (ec != std::errc {})
        throwPrintNumberError(value, ec);
    return text.append(buffer.data(), end);
}

// Callers need both result fields. "12abc" gives 12 without an error but endedAtEnd false, while
// an empty text gives invalid_argument with endedAtEnd true, as nothing was left to read.
template <typename T> NumberParseResult<T> parseNumberFromAscii(const std::string& ascii)
{
    NumberParseResult<T> result;
    const char* const first = ascii.data() + skipNumberLead(ascii);
    const char* const last = ascii.data() + ascii.size();
    std::from_chars_result parsed;
    // The general format takes fixed and exponent notation alike. Hexadecimal is not recognised:
    // "0x10" reads as 0 and stops at the "x".
    if constexpr (std::is_floating_point_v<T>)
        parsed = std::from_chars(first, last, result.value, std::chars_format::general);
    else
        parsed = std::from_chars(first, last, result.value, 10);
    result.error = parsed.ec;
    result.endedAtEnd = parsed.ptr == last;
    return result;
}

} // namespace

} // namespace detail

// Character types count as integers here, so printNumber('A') gives "65" in ASCII and not the
// letter.
template <typename T> std::string printNumber(T value)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>,
        "printNumber writes integers and floating-point numbers");
    if constexpr (std::is_floating_point_v<T>) {
        return detail::printFloatingPoint(value);
    } else {
        std::array<char, detail::numberTextBufferSize> buffer {};
        const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        if (ec != std::errc {})
            detail::throwPrintNumberError(value, ec);
        return std::string(buffer.data(), end);
    }
}

template <typename T> NumberParseResult<T> parseNumber(const std::wstring& text)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>,
        "parseNumber reads integers and floating-point numbers");
    // A character outside ASCII becomes "?", which no number contains, so it stops the parser
    // instead of vanishing and joining the digits around it.
    return detail::parseNumberFromAscii<T>(to_plain_ascii_string(text, '?'));
}

template <typename T>
[[noreturn]] void throwNumberParseError(int errorCode, const std::wstring& text)
{
    const std::string message = "failed to interpret \"" + detail::numberTextForMessage(text)
        + "\" as a number of type " + typeName<T>();
    // Code 0 is what parseNumber leaves when a number was read but more text follows, as in
    // "12abc". It is therefore reported like text that holds no number.
    if (errorCode == 0 || errorCode == static_cast<int>(std::errc::invalid_argument))
        throw TextErrorOf<std::invalid_argument>(message);
    if (errorCode == static_cast<int>(std::errc::result_out_of_range))
        throw TextErrorOf<std::out_of_range>(message);
    throw TextErrorOf<std::system_error>(
        std::error_code(errorCode, std::generic_category()), message);
}

namespace detail {

// The value arrives as an untyped pointer with a function that knows its type, so this code need
// not be a template. The pointer must match what that function expects; the type only serves the
// message.
std::wstring streamToWString(
    void (*write)(std::wostream&, const void*), const void* value, const std::type_info& type)
{
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    write(stream, value);
    // A write that sets the fail or bad bit is turned into an exception, so a partial text is not
    // returned.
    if (!stream)
        throw std::invalid_argument(
            "failed to convert value of type " + demangle(type) + " to string");
    return stream.str();
}

namespace {

// One "%[flags][width][.precision][length]type" or "%N%" directive.
struct FormatDirective {
    // Zero-based, while the directive counts from 1: "%2%" is stored as 1.
    std::size_t argument = 0; // index into the values
    bool positional = false;
    bool left = false;
    bool showPos = false;
    bool spacePad = false;
    bool alternate = false;
    bool zeroPad = false;
    int width = 0;
    // -1 means no precision was given, which differs from an explicit 0.
    int precision = -1;
    char type = 's';
};

[[noreturn]] void throwFormatError(const std::string& what)
{
    throw std::invalid_argument("format error: " + what);
}

// Returns 0 both for "0" and for no digits at all; a caller that must tell them apart compares the
// position before and after.
template <typename CharT>
int readFormatDigits(std::basic_string_view<CharT> format, std::size_t& pos)
{
    int number = 0;
    while (pos < format.size() && format[pos] >= CharT('0') && format[pos] <= CharT('9')) {
        // Checked before multiplying: a number of at most 100000 grows to at most 1000009, so the
        // int cannot overflow.
        if (number > 100000)
            throwFormatError("number in directive too large");
        number = number * 10 + static_cast<int>(format[pos] - CharT('0'));
        ++pos;
    }
    return number;
}

// Parses the directive whose "%" is at `pos - 1`; leaves `pos` after it.
template <typename CharT>
FormatDirective parseFormatDirective(std::basic_string_view<CharT> format, std::size_t& pos)
{
    FormatDirective directive;
    // Digits are read first on the chance of a "%N%" directive. If no "%" follows, they are read
    // again as flags and width: "%08d" first yields 8, then the flag "0" and width 8.
    const std::size_t digitsStart = pos;
    const int number = readFormatDigits(format, pos);
    if (pos > digitsStart && pos < format.size() && format[pos] == CharT('%')) {
        if (number == 0)
            throwFormatError("positional argument numbers start at 1");
        directive.positional = true;
        directive.argument = static_cast<std::size_t>(number - 1);
        ++pos;
        return directive;
    }
    pos = digitsStart;
    for (; pos < format.size(); ++pos) {
        const CharT c = format[pos];
        if (c == CharT('-'))
            directive.left = true;
        else if (c == CharT('+'))
            directive.showPos = true;
        else if (c == CharT(' '))
            directive.spacePad = true;
        else if (c == CharT('#'))
            directive.alternate = true;
        else if (c == CharT('0'))
            directive.zeroPad = true;
        else
            break;
    }
    directive.width = readFormatDigits(format, pos);
    // A "." without digits means precision 0, as in printf.
    if (pos < format.size() && format[pos] == CharT('.')) {
        ++pos;
        directive.precision = readFormatDigits(format, pos);
    }
    // Length modifiers are accepted and dropped, since the argument's own write function knows its
    // type.
    while (pos < format.size()
        && (format[pos] == CharT('l') || format[pos] == CharT('h') || format[pos] == CharT('L')
            || format[pos] == CharT('q') || format[pos] == CharT('j') || format[pos] == CharT('z')
            || format[pos] == CharT('t')))
        ++pos;
    if (pos >= format.size())
        throwFormatError("directive not terminated");
    const CharT type = format[pos++];
    // The range is checked before narrowing to char. Otherwise a wide character such as U+0164
    // could be cut to 0x64 and pass as "d".
    if (type < CharT(0x20) || type > CharT(0x7E)
        || std::string_view("diuxXoeEfFgGaAsScCp").find(static_cast<char>(type))
            == std::string_view::npos)
        throwFormatError("unknown directive type");
    directive.type = static_cast<char>(type);
    return directive;
}

// Writes one value the way its directive describes, as a stream whose
// settings the directive set up.
template <typename CharT>
std::basic_string<CharT> formatItem(const FormatDirective& d, const FormatArgument<CharT>& argument)
{
    std::basic_ostringstream<CharT> stream;
    stream.imbue(std::locale::classic());
    switch (d.type) {
    case 'x':
    case 'X':
    case 'p':
        stream << std::hex;
        break;
    case 'o':
        stream << std::oct;
        break;
    case 'e':
    case 'E':
        stream << std::scientific;
        break;
    case 'f':
    case 'F':
        stream << std::fixed;
        break;
    case 'a':
    case 'A':
        stream << std::hexfloat;
        break;
    case 'g':
    case 'G':
        stream << std::defaultfloat;
        break;
    default:
        stream << std::dec;
        break;
    }
    if (d.type == 'X' || d.type == 'E' || d.type == 'G' || d.type == 'A')
        stream << std::uppercase;
    if (d.showPos || d.spacePad)
        stream << std::showpos;
    if (d.alternate)
        stream << std::showbase << std::showpoint;
    if (d.precision >= 0)
        stream.precision(d.precision);
    // "-" wins over "0", as in printf. With internal adjustment the zeros go between sign and
    // digits: "%06d" of -42 gives "-00042".
    if (d.left) {
        stream << std::left;
    } else if (d.zeroPad) {
        stream << std::internal;
        stream.fill(CharT('0'));
    }
    // Standard inserters reset the width to 0, so it pads the first item written and not what the
    // write function adds after it.
    stream.width(d.width);
    argument.write(stream, argument.value);
    std::basic_string<CharT> text = std::move(stream).str();

    // Streams have no counterpart to the space flag, so a plus sign was requested above and is
    // replaced here: "% d" of 5 turns "+5" into " 5".
    if (d.spacePad && !d.showPos && !text.empty() && text.front() == CharT('+'))
        text.front() = CharT(' ');
    // Precision does not shorten strings in a stream, so the cut is made here: "%.3s" of "abcdef"
    // gives "abc".
    if ((d.type == 's' || d.type == 'S') && d.precision >= 0
        && text.size() > static_cast<std::size_t>(d.precision))
        text.resize(static_cast<std::size_t>(d.precision));
    if ((d.type == 'c' || d.type == 'C') && text.size() > 1)
        text.resize(1);
    return text;
}

} // namespace

// The arguments must point to at least argumentCount entries. Every mismatch throws
// std::invalid_argument, and the text built so far is discarded.
template <typename CharT>
std::basic_string<CharT> formatWithArguments(std::basic_string_view<CharT> format,
    const FormatArgument<CharT>* arguments, std::size_t argumentCount)
{
    std::basic_string<CharT> result;
    std::size_t nextSequential = 0;
    bool anyPositional = false;
    std::size_t highestUsed = 0; // one past the highest argument referred to
    std::size_t pos = 0;
    while (pos < format.size()) {
        const CharT c = format[pos++];
        if (c != CharT('%')) {
            result.push_back(c);
            continue;
        }
        // Handled before directives are parsed, so "%%" gives a literal percent sign and uses no
        // argument.
        if (pos < format.size() && format[pos] == CharT('%')) {
            result.push_back(CharT('%'));
            ++pos;
            continue;
        }
        FormatDirective directive = parseFormatDirective(format, pos);
        if (directive.positional) {
            anyPositional = true;
        } else {
            // This catches a sequential directive after a positional one, as in "%1% %d"; the
            // check further down catches the reverse order.
            if (anyPositional)
                throwFormatError("positional and sequential directives mixed");
            directive.argument = nextSequential++;
        }
        if (directive.positional && nextSequential > 0)
            throwFormatError("positional and sequential directives mixed");
        // Must come before the array is indexed below.
        if (directive.argument >= argumentCount)
            throwFormatError("too few arguments");
        highestUsed = std::max(highestUsed, directive.argument + 1);
        result += formatItem(directive, arguments[directive.argument]);
    }
    // Only the highest argument counts: "%2%" is accepted with two arguments but refused with
    // three.
    if (highestUsed < argumentCount)
        throwFormatError("too many arguments");
    return result;
}

// The definition is visible only here, so another character type needs its own instantiation.
template std::string formatWithArguments<char>(
    std::string_view, const FormatArgument<char>*, std::size_t);
template std::wstring formatWithArguments<wchar_t>(
    std::wstring_view, const FormatArgument<wchar_t>*, std::size_t);

} // namespace detail

// Runs of separators and those at either end produce no empty tokens: ",a,,b" split at "," gives
// "a" and "b". Text that is empty or all separators gives an empty vector.
std::vector<std::wstring> splitText(const std::wstring& text, const wchar_t* separators)
{
    std::vector<std::wstring> tokens;
    auto start = text.find_first_not_of(separators);
    while (start != std::wstring::npos) {
        const auto end = text.find_first_of(separators, start);
        tokens.push_back(text.substr(start, end == std::wstring::npos ? end : end - start));
        // After the last token end is npos; searching from there finds nothing, which ends the
        // loop.
        start = text.find_first_not_of(separators, end);
    }
    return tokens;
}

// Every arithmetic type but bool and the wide character types.
#define OV_NUMBER_TEXT_INSTANTIATE(T)                                                              \
    template std::string printNumber<T>(T);                                                        \
    template NumberParseResult<T> parseNumber<T>(const std::wstring&);                             \
    template void throwNumberParseError<T>(int, const std::wstring&);
// Another number type needs a line here before code elsewhere can link against these functions.
OV_NUMBER_TEXT_INSTANTIATE(char)
OV_NUMBER_TEXT_INSTANTIATE(signed char)
OV_NUMBER_TEXT_INSTANTIATE(unsigned char)
OV_NUMBER_TEXT_INSTANTIATE(short)
OV_NUMBER_TEXT_INSTANTIATE(unsigned short)
OV_NUMBER_TEXT_INSTANTIATE(int)
OV_NUMBER_TEXT_INSTANTIATE(unsigned int)
OV_NUMBER_TEXT_INSTANTIATE(long)
OV_NUMBER_TEXT_INSTANTIATE(unsigned long)
OV_NUMBER_TEXT_INSTANTIATE(long long)
OV_NUMBER_TEXT_INSTANTIATE(unsigned long long)
OV_NUMBER_TEXT_INSTANTIATE(float)
OV_NUMBER_TEXT_INSTANTIATE(double)
OV_NUMBER_TEXT_INSTANTIATE(long double)
#undef OV_NUMBER_TEXT_INSTANTIATE

} // namespace ov
