#pragma once

#include <QString>

#include <filesystem>
#include <string>

namespace boost::filesystem {
class path;
}

namespace Libraries::View::Helpers {

/// The text's characters as a path; separators stay as written.
boost::filesystem::path toPath(const QString& text);
/// The path with native separators ("/" on Linux).
QString toQString(const boost::filesystem::path& path);
QString toQString(const std::filesystem::path& path);
/// Text in the local 8-bit encoding, all of it.
QString toQString(const std::string& text);
/// The local 8-bit encoding of the text, up to its first zero byte.
std::string toLocal8BitString(const QString& text);

} // namespace Libraries::View::Helpers
