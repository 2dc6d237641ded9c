#pragma once

#include <filesystem>

namespace MIRAVEL::utils {

/// The name of what `path` names with every symbolic link along it resolved,
/// lexically for the part that does not exist yet. A link in a sticky folder
/// that everyone may write is followed only when it belongs to the user or
/// to the folder's owner, whatever the machine's own rule: another user's
/// link there may point at a file of ours that the path was never meant to
/// reach. Throws UtilsErrorOf<std::runtime_error> with the reason for such a
/// link, a chain of more than 40 links, a link or folder that cannot be
/// read, or a name that goes on after a file ("<file>: Not a directory", as
/// for "file/" or a link to a file followed by "/").
std::filesystem::path followProtectedLinks(const std::filesystem::path& path);

} // namespace MIRAVEL::utils
