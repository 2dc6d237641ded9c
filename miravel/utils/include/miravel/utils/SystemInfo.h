#pragma once

#include <cstdint>
#include <filesystem>

namespace MIRAVEL::utils {

/// Physical memory in bytes (from /proc/meminfo); 0 when it cannot be read.
std::uint64_t getAvailablePhysicalMemory();
std::uint64_t getTotalPhysicalMemory();

/// The ICC profile of the monitor nearest to the screen point (x, y): the
/// profile bytes the X server holds in the root window's "_ICC_PROFILE"
/// property ("_ICC_PROFILE_n" for monitor n), written to a per-user cache
/// file whose path is returned; an empty path without display or profile.
/// Never throws.
std::filesystem::path getMonitorIccProfilePath(int x, int y);

} // namespace MIRAVEL::utils
