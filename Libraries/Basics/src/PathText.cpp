#include <Libraries/Basics/PathText.h>

#include <ov/base/PathText.h>

#include <QDir>
#include <QString>

#include <boost/filesystem/path.hpp>

namespace Libraries::Basics {

namespace {

// Qt's decoders give U+FFFD for each byte of a name that is not UTF-8, and
// its encoders turn a lone surrogate into another character: either way the
// text no longer holds the name's bytes.
bool mayHaveLostBytes(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate() || c.unicode() == QChar::ReplacementCharacter)
            return true;
    }
    return false;
}

// make_preferred is the native form: a backslash only where the system
// separates with one.
QString nativeText(std::filesystem::path path, std::wstring (*toText)(const std::filesystem::path&))
{
    return QString::fromStdWString(toText(path.make_preferred()));
}

} // namespace

std::filesystem::path toPath(const QString& text)
{
    std::filesystem::path path(text.toStdString());
    if (mayHaveLostBytes(text))
        throw ov::NameNotUtf8Error(path);
    return path;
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
    return toBoostPath(toPath(text));
}

boost::filesystem::path toBoostPath(const std::wstring& text)
{
    return toBoostPath(ov::to_path(text));
}

QString toQString(const std::filesystem::path& path)
{
    ov::require_utf8_name(path);
    return nativeText(path, ov::path_to_wstring);
}

QString toQString(const boost::filesystem::path& path)
{
    return toQString(toPath(path));
}

QString toDisplayQString(const std::filesystem::path& path)
{
    return nativeText(path, ov::path_to_display_wstring);
}

QString toDisplayQString(const boost::filesystem::path& path)
{
    return toDisplayQString(toPath(path));
}

QString toDisplayQString(const std::wstring& pathText)
{
    return QDir::toNativeSeparators(QString::fromStdWString(ov::without_carried_bytes(pathText)));
}

std::wstring toWString(const std::filesystem::path& path)
{
    return ov::path_to_wstring(path);
}

std::wstring toWString(const boost::filesystem::path& path)
{
    return ov::path_to_wstring(toPath(path));
}

std::wstring toDisplayWString(const std::filesystem::path& path)
{
    return ov::path_to_display_wstring(path);
}

} // namespace Libraries::Basics
