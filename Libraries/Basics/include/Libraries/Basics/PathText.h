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
///
/// A name whose bytes are not UTF-8 never turns into another name: wide texts
/// carry such bytes without loss (ov/base/PathText.h), while a QString cannot
/// (Qt shows each such byte as U+FFFD), so the QString conversions refuse
/// such a name with an `ov::NameNotUtf8Error`.
namespace Libraries::Basics {

/// The text's characters as UTF-8; separators stay as written. Throws the
/// name error for a text holding U+FFFD or a lone surrogate: that is how Qt
/// shows a name that is not UTF-8, and as UTF-8 it would name another file
/// (a name really holding U+FFFD is refused too).
std::filesystem::path toPath(const QString& text);
/// Carried bytes come back as they were. Throws `std::range_error` for a text
/// no name gives (a surrogate outside the carried bytes, a value above
/// U+10FFFF).
std::filesystem::path toPath(const std::wstring& text);
std::filesystem::path toPath(const boost::filesystem::path& path);

boost::filesystem::path toBoostPath(const std::filesystem::path& path);
/// Throws as `toPath` of a QString does.
boost::filesystem::path toBoostPath(const QString& text);
/// Throws as `toPath` of a wide text does.
boost::filesystem::path toBoostPath(const std::wstring& text);

/// The path's name with native separators ("/" on Linux), for Qt's file
/// classes, settings and fields from which it comes back. Throws the name
/// error for a name that is not UTF-8.
QString toQString(const std::filesystem::path& path);
QString toQString(const boost::filesystem::path& path);

/// The path's name with native separators for showing only (a label, a
/// message): each byte that is not UTF-8 shows as U+FFFD. Never throws.
QString toDisplayQString(const std::filesystem::path& path);
QString toDisplayQString(const boost::filesystem::path& path);
/// The same for a path's wide text (`toWString`), as exceptions keep it.
QString toDisplayQString(const std::wstring& pathText);

/// The path's name as wide text, bytes that are not UTF-8 carried without
/// loss: `toPath` gives the same path back. Never throws.
std::wstring toWString(const std::filesystem::path& path);
std::wstring toWString(const boost::filesystem::path& path);
/// The path's name as wide text for showing or naming (a list label, an
/// item's name): each byte that is not UTF-8 shows as U+FFFD. Never throws;
/// never turn it back into a path.
std::wstring toDisplayWString(const std::filesystem::path& path);

} // namespace Libraries::Basics
