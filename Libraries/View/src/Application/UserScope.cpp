#include "UserScope.h"

#include <ov/base/PathText.h>

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace Libraries::View::Application {

namespace {

// A folder whose name is not UTF-8 has no QString (Qt would show its bytes
// as U+FFFD and so name another folder): such a runtime or temporary folder
// is passed over.
QString userFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && ov::is_utf8_name(runtime.toStdString()))
        return QString::fromUtf8(runtime);
    const QByteArray temporary = qgetenv("TMPDIR");
    const QString base = !temporary.isEmpty() && ov::is_utf8_name(temporary.toStdString())
        ? QDir::tempPath()
        : QStringLiteral("/tmp");
    return base + QStringLiteral("/lumf-viewer-%1").arg(::getuid());
}

} // namespace

QString userSharedMemoryKey(const QString& nameBase)
{
    return nameBase + QStringLiteral("SharedMemory-%1").arg(::getuid());
}

QString userServerPath(const QString& nameBase)
{
    return userFolder() + QStringLiteral("/") + nameBase + QStringLiteral("Server");
}

bool prepareUserFolder(const QString& serverPath, QString& problem)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(serverPath).path());
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        problem = QString::fromUtf8(std::strerror(errno));
        return false;
    }
    struct stat status { };
    if (::lstat(folder.constData(), &status) != 0) {
        problem = QString::fromUtf8(std::strerror(errno));
        return false;
    }
    // Another user's folder, or one others may enter, would let them reach
    // or replace the server.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid()
        || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        problem = QStringLiteral("the folder %1 is not private to the user")
                      .arg(QFile::decodeName(folder));
        return false;
    }
    return true;
}

} // namespace Libraries::View::Application
