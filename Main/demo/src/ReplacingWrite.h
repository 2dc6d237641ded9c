#pragma once

#include <filesystem>
#include <functional>

namespace Vistrel::Demo {

/// Lets `write` fill a fresh private file beside `target` (created with an
/// unpredictable name) and renames it over `target` only when `write`
/// returned; on an exception the temporary file is removed and the old
/// target stays as it was.
void writeReplacing(const std::filesystem::path& target,
    const std::function<void(const std::filesystem::path&)>& write);

} // namespace Vistrel::Demo
