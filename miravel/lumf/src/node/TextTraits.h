#pragma once

#include <lumf/node/StoredString.h>

#include <string>
#include <vector>

// The text element types a node reads and writes, and how each becomes and
// comes from the stored bytes and character set.

namespace lumf::detail {

template <typename Text> struct TextTraits;

/// Narrow texts: one text goes through Latin-1, a list keeps its stored
/// bytes; written, the bytes are stored unchanged under the ASCII set.
template <> struct TextTraits<std::string> {
    static std::string fromStored(const StoredString& value) { return value.toLatin1(); }
    static std::vector<std::string> fromStored(StoredStringList&& list)
    {
        return std::move(list.texts);
    }
    static StoredString toStored(const std::string& text) { return { text, false }; }
    static StoredStringList toStored(const std::vector<std::string>& texts)
    {
        return { texts, false };
    }
};

/// Wide texts: decoded from and encoded to Latin-1 or UTF-8.
template <> struct TextTraits<std::wstring> {
    static std::wstring fromStored(const StoredString& value) { return value.toWString(); }
    static std::vector<std::wstring> fromStored(StoredStringList&& list)
    {
        return list.toWStrings();
    }
    static StoredString toStored(const std::wstring& text)
    {
        return StoredString::fromWString(text);
    }
    static StoredStringList toStored(const std::vector<std::wstring>& texts)
    {
        return StoredStringList::fromWStrings(texts);
    }
};

} // namespace lumf::detail
