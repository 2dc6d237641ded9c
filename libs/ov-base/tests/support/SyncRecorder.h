#pragma once

#include <filesystem>

/// Records what the test process syncs, so that the tests of writers can see
/// that a write makes its data and its rename durable before it reports
/// success. Linking the target ov-base-sync-recorder replaces fsync in the
/// test program by one that notes the synced file and then syncs it.
namespace ov::testing {

/// Forgets what was synced so far.
void forgetSyncedFiles();

/// Whether the file or folder at `path` was synced since the last
/// forgetSyncedFiles (false when it cannot be found).
bool wasSynced(const std::filesystem::path& path);

} // namespace ov::testing
