#include <Libraries/View/Helpers/TextConversions.h>

#include <boost/filesystem/path.hpp>

namespace Libraries::View::Helpers {

boost::filesystem::path toPath(const QString& text)
{
    return { text.toStdWString() };
}

QString toQString(const boost::filesystem::path& path)
{
    boost::filesystem::path copy(path);
    return QString::fromStdWString(copy.make_preferred().wstring());
}

QString toQString(const std::filesystem::path& path)
{
    // make_preferred is the native form: a backslash only where the system
    // separates with one.
    std::filesystem::path copy(path);
    return QString::fromStdWString(copy.make_preferred().wstring());
}

QString toQString(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<int>(text.size()));
}

std::string toLocal8BitString(const QString& text)
{
    return text.toLocal8Bit().constData();
}

} // namespace Libraries::View::Helpers
