#pragma once

#include <cstddef>

namespace ov::crash {

/// Deletes the oldest dump files in `folder` (by the time in their names)
/// until at most `keep` remain. Only files of the exact dump pattern owned by
/// this user count, so other users' dumps in a shared folder are left alone.
/// Stops at the first file it cannot delete.
void keepNewestDumps(const char* folder, std::size_t keep);

} // namespace ov::crash
