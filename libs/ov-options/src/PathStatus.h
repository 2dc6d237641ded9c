#pragma once

#include <filesystem>

namespace ov::options::detail {

// The status of a path, "not found" for a missing entry. Any other
// file-system error throws OptionErrorOf<std::filesystem::filesystem_error>
// with the text the standard "status" query gives.
std::filesystem::file_status pathStatus(const std::filesystem::path& path);

} // namespace ov::options::detail
