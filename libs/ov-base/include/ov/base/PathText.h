#pragma once

#include <ov/base/Export.h>

#include <filesystem>
#include <optional>
#include <string>

namespace ov {

/// The path's name as wide text. Paths are UTF-8 bytes; a name that is not
/// valid UTF-8 is shown byte by byte (as Latin-1) rather than refused.
OV_BASE_EXPORT std::wstring path_to_wstring(const std::filesystem::path& path);

/// The path named by a wide text; none for a text that cannot be encoded as
/// UTF-8 (a surrogate, a value above U+10FFFF).
OV_BASE_EXPORT std::optional<std::filesystem::path> wstring_to_path(const std::wstring& text);

/// The path named by a wide text, for callers that have no use for a text
/// no file can be named by: throws `std::range_error` ("bad conversion", as
/// `wstring_to_utf8` does) where `wstring_to_path` gives none.
OV_BASE_EXPORT std::filesystem::path to_path(const std::wstring& text);

} // namespace ov
