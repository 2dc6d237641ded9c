#pragma once

#include <filesystem>

// A material file is saved by writing a temporary file beside its target and
// renaming it over the target only after a complete, closed write, so that a
// failed save (a full disk, a refused folder) leaves the old file as it was.

namespace lumf::detail {

/// A new empty file in the folder of `target`, created exclusively under an
/// unpredictable name, with the permissions the target has (or a new file
/// would get). Empty when the folder refuses it.
std::filesystem::path createStagingFile(const std::filesystem::path& target);

/// Flushes the closed staging file to the disk and renames it over `target`;
/// false when a step fails, the staging file then removed.
bool commitStagingFile(const std::filesystem::path& staging, const std::filesystem::path& target);

/// Removes the staging file of a failed save.
void discardStagingFile(const std::filesystem::path& staging);

} // namespace lumf::detail
