#pragma once

#include <ov/base/Export.h>
#include <ov/base/TextError.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

/// Paths to and from wide text without loss. A path's name is bytes, UTF-8 as
/// a rule; a byte that is no part of valid UTF-8 (0x80-0xFF) is carried in
/// the wide text as the lone low surrogate U+DC80-U+DCFF (U+DC00 + the
/// byte), a value no decoded character can have, and comes back as the same
/// byte. So `to_path(path_to_wstring(p)) == p` for every path, and a name
/// that is not UTF-8 never turns into another name on its way through a wide
/// text.
///
/// Such a text is no Unicode text: the strict text conversions
/// (StringConversion.h) refuse it, and it must not be stored or handed on as
/// text. Where a name must pass through a text that cannot carry such bytes
/// (Qt's strings, a setting, a file that stores it), it is refused with a
/// `NameNotUtf8Error`, never turned into another name.
namespace ov {

/// A name whose bytes are not UTF-8 met a text that cannot carry it:
/// "The file name "<name>" is not valid UTF-8.", with U+FFFD for each such
/// byte in the text; `path()` keeps the name whole. Copyable.
class OV_BASE_EXPORT NameNotUtf8Error : public ErrorOf<std::invalid_argument, TextError> {
public:
    explicit NameNotUtf8Error(const std::filesystem::path& path);
    ~NameNotUtf8Error() override;
    const std::filesystem::path& path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
};

/// Throws `NameNotUtf8Error` unless the path's name is valid UTF-8.
OV_BASE_EXPORT void require_utf8_name(const std::filesystem::path& path);

/// The path's name as wide text; never throws for bad input.
OV_BASE_EXPORT std::wstring path_to_wstring(const std::filesystem::path& path);

/// The path named by a wide text, the carried bytes restored; none for a
/// text no name gives (a high surrogate, a low surrogate outside
/// U+DC80-U+DCFF, a value above U+10FFFF).
OV_BASE_EXPORT std::optional<std::filesystem::path> wstring_to_path(const std::wstring& text);

/// The path named by a wide text, for callers that have no use for a text
/// no file can be named by: throws `std::range_error` ("bad conversion", a
/// `TextErrorOf<std::range_error>`) where `wstring_to_path` gives none.
OV_BASE_EXPORT std::filesystem::path to_path(const std::wstring& text);

/// Whether the path's name is valid UTF-8, so that it can pass through any
/// Unicode text.
OV_BASE_EXPORT bool is_utf8_name(const std::filesystem::path& path);

/// Whether a wide text of a name carries bytes that are not UTF-8.
OV_BASE_EXPORT bool carries_non_utf8_bytes(const std::wstring& text);

/// The name for showing only (a label, a message, a log line): each byte
/// that is not UTF-8 shows as U+FFFD, so the text is valid Unicode. Never
/// turn this text back into a path: it may name another file.
OV_BASE_EXPORT std::wstring path_to_display_wstring(const std::filesystem::path& path);
/// A wide text of a name (`path_to_wstring`) for showing only, as above.
OV_BASE_EXPORT std::wstring without_carried_bytes(const std::wstring& text);

} // namespace ov
