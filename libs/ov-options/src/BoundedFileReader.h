#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace ov::options::detail {

// The whole content of a regular file of at most `maximumSize` bytes. Throws
// OptionErrorOf<std::runtime_error> "unable to open file <path>" when it
// cannot be opened, and "unable to read file <path>..." for anything else: a
// device, FIFO or directory, a file over the limit, or a read error.
std::vector<std::byte> readRegularFile(
    const std::filesystem::path& path, std::uint64_t maximumSize);

} // namespace ov::options::detail
