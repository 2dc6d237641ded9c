/*
 * Turns text into an upper-case form for comparison regardless of case. Narrow text is first
 * decoded from UTF-8 into wide characters and then takes the same path as wide text.
 */
#include "CaseFolding.h"

#include <locale>

namespace MIRAVEL::mview::detail {

namespace {

const std::ctype<wchar_t>& wideCtype()
{
    // Made once; a locale that the system lacks falls back to the classic
    // one, which still folds ASCII.
    static const std::locale locale = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    // The facet belongs to the static locale, which keeps the returned reference valid.
    return std::use_facet<std::ctype<wchar_t>>(locale);
}

std::wstring decodeUtf8(const std::string& text)
{
    std::wstring result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1
            : (lead >> 5) == 6         ? 2
            : (lead >> 4) == 14        ? 3
            : (lead >> 3) == 30        ? 4
                                       : 0;
        bool valid = length > 0 && i + std::size_t(length) <= text.size();
        // Strips the length marker from the lead byte. For C3 AB the length is 2, the mask 1F
        // leaves 3, and the next byte makes it EB, the letter ë.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            valid = (next >> 6) == 2;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Only the lead byte is consumed, so decoding resumes at the very next byte.
            result.push_back(wchar_t(lead));
            ++i;
            continue;
        }
        result.push_back(wchar_t(code));
        i += std::size_t(length);
    }
    return result;
}

} // namespace

std::wstring foldCase(const std::wstring& text)
{
    std::wstring folded = text;
    // Converts character by character in place, so the length does not change.
    wideCtype().toupper(folded.data(), folded.data() + folded.size());
    return folded;
}

std::wstring foldCase(const std::string& utf8)
{
    return foldCase(decodeUtf8(utf8));
}

} // namespace MIRAVEL::mview::detail
