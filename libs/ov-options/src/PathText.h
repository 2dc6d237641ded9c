#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ov::options::detail {

// Paths are UTF-8 bytes; a name that is not valid UTF-8 is shown byte by
// byte rather than refused.
std::wstring pathToText(const std::filesystem::path& path);

// The path named by a wide text; none for a text that cannot be encoded.
std::optional<std::filesystem::path> textToPath(const std::wstring& text);

} // namespace ov::options::detail
