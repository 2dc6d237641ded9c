#pragma once

#include <string>
#include <vector>

namespace MIRAVEL::utils {

/// The names in the open folder `folder` that begin with `prefix`, the
/// start of the names of backups (FileBackup.h). Every opening of a file
/// looks for backups beside it, so the names that may be backups are kept
/// for each folder, by its identity and the time it last changed: opening
/// the 1,000 files of one folder reads it once, not a thousand times. A
/// folder changed in the last two seconds is read again at each look, as a
/// change in the same tick of the file system's clock would not show in its
/// time. Safe to call from several threads.
std::vector<std::string> backupNamesIn(int folder, const std::string& prefix);

} // namespace MIRAVEL::utils
