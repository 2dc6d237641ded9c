#pragma once

#include <string>
#include <vector>

namespace lumf {

/// A text as a material file stores it: its bytes and whether the HDF5
/// character set is UTF-8 (otherwise the bytes are Latin-1, stored under
/// HDF5's ASCII set). A plain value; no failure.
struct StoredString {
    std::string text;
    bool isUtf8 = false;

    /// Latin-1 when every character fits (U+0000-U+007F, U+00A0-U+00FF),
    /// UTF-8 otherwise. U+0080-U+009F count as not fitting, so a text that
    /// holds them always survives the round trip.
    static StoredString fromWString(const std::wstring& wide);

    /// UTF-8 decoded (a malformed sequence gives U+FFFD), Latin-1 widened
    /// with 0x80-0x9F read as Windows-1252.
    std::wstring toWString() const;
    /// UTF-8 re-encoded as Latin-1 with '?' for what does not fit; Latin-1
    /// bytes unchanged.
    std::string toLatin1() const;
    /// UTF-8 reduced to 7-bit ASCII with '?' for the rest; Latin-1 bytes
    /// unchanged.
    std::string toAscii() const;

    friend bool operator==(const StoredString&, const StoredString&) = default;
};

/// A list of stored texts sharing one character set.
struct StoredStringList {
    std::vector<std::string> texts;
    bool isUtf8 = false;

    /// All Latin-1 when every element fits, else every element UTF-8.
    static StoredStringList fromWStrings(const std::vector<std::wstring>& wide);

    std::vector<std::wstring> toWStrings() const;

    friend bool operator==(const StoredStringList&, const StoredStringList&) = default;
};

/// UTF-8 bytes of a wide text. A UTF-16 surrogate pair kept in the wide
/// text gives its one character; a lone surrogate or a value above U+10FFFF
/// gives U+FFFD. No failure.
std::string toUtf8(const std::wstring& wide);

} // namespace lumf
