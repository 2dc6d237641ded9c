#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace MIRAVEL::utils {

/// Same element count and every pair of elements equal ignoring case
/// (global locale). Never throws for missing files.
bool isSamePathIgnoringCase(const std::filesystem::path& a, const std::filesystem::path& b);

/// A hidden file: its name begins with "."; also true when the file cannot
/// be inspected.
bool isHiddenFile(const std::filesystem::path& path);
/// Linux has no system files: false, but true when the file cannot be
/// inspected (as for hidden files, so listings skip what they cannot read).
bool isSystemFile(const std::filesystem::path& path);

/// An absolute path made canonical (links and dot elements resolved); when
/// that fails, or for a relative path, the path itself without a last "."
/// element (a trailing separator).
std::filesystem::path absoluteNormalizedPath(const std::filesystem::path& path);
/// The elements of absoluteNormalizedPath(path), the root first.
std::vector<std::filesystem::path> splitPath(const std::filesystem::path& path);

/// The language variant of a file: for de_DE and separator "_", tries
/// name_de_DE.ext, name_de.ext, de/DE/name.ext, de/name.ext; else `path`.
/// A language code with a tag that could leave the folder of `path` (".",
/// "..", a "/") gives `path`.
std::filesystem::path findLocalizedFile(
    const std::filesystem::path& path, const std::string& language, const std::string& separator);

/// True (the bytes consumed) when the stream's next bytes equal `signature`;
/// otherwise false, the stream put back where it was unless reading failed.
/// Signatures of 255 bytes or more are refused without reading.
bool readSignature(std::istream& stream, const std::string& signature);

} // namespace MIRAVEL::utils
