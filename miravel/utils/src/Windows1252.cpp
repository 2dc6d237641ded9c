#include "Windows1252.h"

#include <ov/base/StringConversion.h>

#include <array>
#include <string>

namespace MIRAVEL::utils {

namespace {

// The foundation library already knows the code page's upper control range;
// the table is read from there once.
const std::array<wchar_t, 32>& table()
{
    static const std::array<wchar_t, 32> characters = [] {
        std::string bytes;
        for (int b = 0x80; b < 0xA0; ++b)
            bytes.push_back(static_cast<char>(b));
        const std::wstring wide = ov::latin1_to_wstring(bytes);
        std::array<wchar_t, 32> result {};
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = wide[i];
        return result;
    }();
    return characters;
}

} // namespace

wchar_t windows1252Character(unsigned char byte)
{
    return table()[byte - 0x80];
}

std::optional<unsigned char> windows1252Byte(wchar_t c)
{
    const auto& characters = table();
    for (std::size_t i = 0; i < characters.size(); ++i)
        if (characters[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

} // namespace MIRAVEL::utils
