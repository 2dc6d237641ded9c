#pragma once

#include <filesystem>
#include <string>

namespace ov::detail {

/// The path as UTF-8 text in double quotes, with any double quote or
/// backslash inside escaped by a backslash, as messages show paths.
std::string quotedPath(const std::filesystem::path& path);

} // namespace ov::detail
