#include <Libraries/Basics/TextConversion.h>

#include <ov/base/StringConversion.h>

#include <cstdint>
#include <stdexcept>

namespace Libraries::Basics {

std::wstring utf8ToWString(const std::string& text)
{
    try {
        return ov::utf8_to_wstring(text);
    } catch (const std::range_error&) {
        // Messages of the system and of libraries are not always UTF-8; a
        // byte-wise reading keeps every byte visible rather than none.
        std::wstring bytes;
        bytes.reserve(text.size());
        for (const char c : text)
            bytes.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        return bytes;
    }
}

std::string toLatin1(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (const wchar_t c : text)
        bytes.push_back(static_cast<std::uint32_t>(c) <= 0xFF ? static_cast<char>(c) : '?');
    return bytes;
}

} // namespace Libraries::Basics
