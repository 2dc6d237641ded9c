/*
 * Resolves the folders for program data and user data, and tests whether a target can be written.
 * The data root comes from the application object's property when that holds a text, else from the
 * executable's link; getDataPath builds on it and works it out anew on each call. The writable
 * check climbs to an existing ancestor, and getWritablePathOrDocuments uses its answer to choose
 * between the given path and the documents folder.
 */
#include <Libraries/Basics/DataPaths.h>

#include <Libraries/Basics/PathText.h>

#include <miravel/utils/Paths.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include <system_error>

#include <unistd.h>

namespace Libraries::Basics {

namespace {

std::filesystem::path executableFolder()
{
    // The kernel's link names the executable with the name's own bytes,
    // with or without an application object.
    std::error_code error;
    // The overload with an error code does not throw for an unreadable link; the folder is then
    // empty.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

std::filesystem::path dataRoot()
{
    if (const QCoreApplication* application = QCoreApplication::instance()) {
        const QVariant property = application->property("DataRootPath");
        if (property.isValid() && property.canConvert<QString>())
            return toPath(property.toString());
    }
    // Qt's application folder would lose a name that is not UTF-8.
    return executableFolder();
}

bool pathExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error) && !error;
}

} // namespace

std::filesystem::path getDataRootPath()
{
    return MIRAVEL::utils::absoluteNormalizedPath(dataRoot());
}

std::filesystem::path getDataPath(const std::filesystem::path& relative)
{
    // Callers name some data files with Windows separators ("Data\Profiles").
    std::string text = relative.string();
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    // An absolute argument replaces the data root, as operator/ does for standard paths.
    return getDataRootPath() / std::filesystem::path(text);
}

std::filesystem::path getUserDataPath(const std::filesystem::path& relative)
{
    return toPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        / relative;
}

std::wstring getDocumentsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdWString();
}

bool isWritablePath(const std::filesystem::path& path)
{
    if (path.empty())
        return false;
    std::filesystem::path existing = path;
    // With only "/a" existing, "/a/b/c" is tried as "/a/b/c", "/a/b", then "/a". A missing
    // relative "out.txt" has an empty parent, so the answer is false. The root is its own parent,
    // which the second test needs to end the loop.
    while (!pathExists(existing)) {
        const std::filesystem::path parent = existing.parent_path();
        if (parent.empty() || parent == existing)
            return false;
        existing = parent;
    }
    // As QFileInfo::isWritable asks, but with the name's own bytes.
    return ::access(existing.c_str(), W_OK) == 0;
}

std::filesystem::path getWritablePathOrDocuments(const std::filesystem::path& path)
{
    if (isWritablePath(path))
        return path;
    const std::filesystem::path documents = toPath(QString::fromStdWString(getDocumentsPath()));
    // Joining an empty file name would add a trailing separator to the folder.
    return path.empty() ? documents : documents / path.filename();
}

} // namespace Libraries::Basics
