/*
 * Converts between paths and file URLs by their bytes, so that a name that is not UTF-8 survives
 * both ways.
 */
#include <Libraries/View/Helpers/LocalFileUrls.h>

#include <QByteArray>
#include <QUrl>

#include <string>
#include <system_error>

namespace Libraries::View::Helpers {

QUrl localFileUrl(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path absolute
        = path.is_absolute() ? path : std::filesystem::absolute(path, error);
    // If the absolute path cannot be found, the path is used as given.
    const std::string& name = error ? path.native() : absolute.native();
    const QByteArray bytes(name.data(), static_cast<int>(name.size()));
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + bytes.toPercentEncoding("/"));
}

// Gives an empty path for a URL that is not a local file.
std::filesystem::path localFilePath(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    // The encoded form keeps a byte that is not UTF-8 as "%XX"; decoding
    // gives the byte itself.
    const QByteArray bytes
        = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return std::filesystem::path(
        std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace Libraries::View::Helpers
