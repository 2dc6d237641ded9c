#pragma once

#include <filesystem>
#include <string>

/// Where the program finds its own data and where it writes the user's.
/// Paths are UTF-8 std::filesystem paths. Nothing here throws for a missing
/// folder or creates one. Call from any thread once the application object,
/// if there is one, exists.
namespace Libraries::Basics {

/// The application object's dynamic property "DataRootPath" when it holds
/// a text, else the folder of the executable (that of /proc/self/exe),
/// normalised (MIRAVEL::utils::absoluteNormalizedPath). A property text
/// that holds U+FFFD, as Qt shows a name that is not UTF-8, throws the
/// name error (PathText.h).
std::filesystem::path getDataRootPath();
/// The data root joined with `relative`; "\" separates elements like "/".
std::filesystem::path getDataPath(const std::filesystem::path& relative);
/// The per-user writable application data folder joined with `relative`.
std::filesystem::path getUserDataPath(const std::filesystem::path& relative);
/// The user's documents folder.
std::wstring getDocumentsPath();
/// Whether `path`, or its nearest existing ancestor, is writable; false for
/// an empty path and for one none of whose ancestors exists.
bool isWritablePath(const std::filesystem::path& path);
/// `path` when writable, else the documents folder joined with the path's
/// last element.
std::filesystem::path getWritablePathOrDocuments(const std::filesystem::path& path);

} // namespace Libraries::Basics
