#pragma once

#include <filesystem>
#include <string>

namespace Vistrel::Demo {

/// Writes `text` beside `path` and renames it over `path` once complete;
/// throws std::runtime_error "Cannot write <path>" and leaves any old file.
void writeTextFile(const std::filesystem::path& path, const std::string& text);

} // namespace Vistrel::Demo
