#pragma once

#include <algorithm>
#include <string>

namespace Libraries::Materials::MetaData {

/// Orders wide texts as their UTF-16 code units order, as identifiers and
/// source values are ordered: characters above U+FFFF (surrogate pairs)
/// come before U+E000 to U+FFFF.
struct Utf16Less {
    static constexpr unsigned long sortKey(wchar_t character)
    {
        const auto c = static_cast<unsigned long>(character);
        if (c < 0xD800UL)
            return c;
        if (c >= 0x10000UL)
            return 0xD800UL + (c - 0x10000UL);
        return c + 0x200000UL;
    }
    bool operator()(const std::wstring& a, const std::wstring& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
            [](wchar_t x, wchar_t y) { return sortKey(x) < sortKey(y); });
    }
};

} // namespace Libraries::Materials::MetaData
