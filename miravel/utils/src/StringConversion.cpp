/*
 * Converts between wide and narrow texts by an encoding code, and to ASCII or Windows-1252. In the
 * conversions by code, an empty text and an unknown code both give an empty result. The code page
 * and console encodings also report a failed UTF-8 conversion that way, while the other cases let
 * exceptions of the ov functions through.
 */
#include <miravel/utils/StringConversion.h>

#include "Windows1252.h"

#include <ov/base/StringConversion.h>

#include <stdexcept>

namespace MIRAVEL::utils {

namespace {

// The system's code pages are UTF-8 here; these codes report failure as an
// empty text rather than an exception.
std::wstring utf8OrEmpty(const std::string& text)
{
    try {
        return ov::utf8_to_wstring(text);
    } catch (const std::range_error&) {
        return {};
    }
}

std::string utf8OrEmpty(const std::wstring& text)
{
    try {
        return ov::wstring_to_utf8(text);
    } catch (const std::range_error&) {
        return {};
    }
}

} // namespace

std::wstring to_wstring(const std::string& text, int code)
{
    if (text.empty())
        return {};
    switch (code) {
    case Encoding::utf8:
    case Encoding::fileSystem:
        return ov::utf8_to_wstring(text);
    case Encoding::currentLocale:
        return ov::current_locale_to_wstring(text);
    case Encoding::ansiCodePage:
    case Encoding::consoleOutput:
    case Encoding::consoleInput:
        return utf8OrEmpty(text);
    case Encoding::plainAscii:
        return std::wstring(text.begin(), text.end());
    default:
        return {};
    }
}

std::string from_wstring(const std::wstring& text, int code)
{
    if (text.empty())
        return {};
    switch (code) {
    case Encoding::utf8:
    case Encoding::fileSystem:
        return ov::wstring_to_utf8(text);
    case Encoding::currentLocale:
        return ov::wstring_to_current_locale(text);
    case Encoding::ansiCodePage:
    case Encoding::consoleOutput:
    case Encoding::consoleInput:
        return utf8OrEmpty(text);
    case Encoding::plainAscii:
        return ov::to_plain_ascii_string(text, '?');
    default:
        return {};
    }
}

std::string wstringToNarrowAscii(std::wstring text)
{
    return ov::to_plain_ascii_string(text, '?');
}

// On false, out holds the characters converted before the one that failed, so use it only on true.
bool toWindows1252(const std::wstring& text, std::string& out, bool latin1Only)
{
    out.clear();
    for (const wchar_t c : text) {
        // In these ranges Windows-1252 has the same codes as Unicode: U+00E9 becomes the byte
        // 0xE9. The bytes 0x80 to 0x9F differ and need the lookup.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (latin1Only)
            return false;
        // The euro sign U+20AC, for instance, is the byte 0x80 in Windows-1252.
        const auto byte = windows1252Byte(c);
        if (!byte)
            return false;
        out.push_back(static_cast<char>(*byte));
    }
    return true;
}

} // namespace MIRAVEL::utils
