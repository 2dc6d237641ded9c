#pragma once

#include <filesystem>
#include <string>

class QString;

namespace boost::filesystem {
class path;
}

/// The program's only conversions between paths and texts. A path's bytes are
/// UTF-8 whatever the process's C or C++ locale says: the standard and boost
/// conversions of wide texts go through a locale ("C" unless someone sets
/// another, where every letter outside ASCII fails), so none of them is used.
namespace Libraries::Basics {

/// The text's characters as UTF-8; separators stay as written.
std::filesystem::path toPath(const QString& text);
/// Throws `std::range_error` for a text that UTF-8 cannot hold (a surrogate,
/// a value above U+10FFFF): no file can have such a name.
std::filesystem::path toPath(const std::wstring& text);
std::filesystem::path toPath(const boost::filesystem::path& path);

boost::filesystem::path toBoostPath(const std::filesystem::path& path);
boost::filesystem::path toBoostPath(const QString& text);
/// Throws as `toPath` of a wide text does.
boost::filesystem::path toBoostPath(const std::wstring& text);

/// The path's name with native separators ("/" on Linux); bytes that are not
/// UTF-8 are shown byte by byte (as Latin-1) rather than refused.
QString toQString(const std::filesystem::path& path);
QString toQString(const boost::filesystem::path& path);

/// The path's name as wide text, read as `toQString` reads it.
std::wstring toWString(const std::filesystem::path& path);
std::wstring toWString(const boost::filesystem::path& path);

} // namespace Libraries::Basics
