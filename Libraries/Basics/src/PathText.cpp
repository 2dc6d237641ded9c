#include <Libraries/Basics/PathText.h>

#include <ov/base/PathText.h>

#include <QString>

#include <boost/filesystem/path.hpp>

namespace Libraries::Basics {

std::filesystem::path toPath(const QString& text)
{
    return { text.toStdString() };
}

std::filesystem::path toPath(const std::wstring& text)
{
    return ov::to_path(text);
}

std::filesystem::path toPath(const boost::filesystem::path& path)
{
    // Both keep the name's bytes as they are on POSIX systems.
    return { path.native() };
}

boost::filesystem::path toBoostPath(const std::filesystem::path& path)
{
    return { path.native() };
}

boost::filesystem::path toBoostPath(const QString& text)
{
    return { text.toStdString() };
}

boost::filesystem::path toBoostPath(const std::wstring& text)
{
    return toBoostPath(ov::to_path(text));
}

QString toQString(const std::filesystem::path& path)
{
    // make_preferred is the native form: a backslash only where the system
    // separates with one.
    std::filesystem::path copy(path);
    return QString::fromStdWString(ov::path_to_wstring(copy.make_preferred()));
}

QString toQString(const boost::filesystem::path& path)
{
    return toQString(toPath(path));
}

std::wstring toWString(const std::filesystem::path& path)
{
    return ov::path_to_wstring(path);
}

std::wstring toWString(const boost::filesystem::path& path)
{
    return ov::path_to_wstring(toPath(path));
}

} // namespace Libraries::Basics
