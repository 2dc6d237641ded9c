#pragma once

#include <QString>

// Where the single-instance guard's names live for the current user only.
namespace Libraries::View::Application {

/// The name base, "SharedMemory", "-" and the user id.
QString userSharedMemoryKey(const QString& nameBase);
/// The name base and "Server" inside the user's folder: $XDG_RUNTIME_DIR
/// when set, else "lumf-viewer-<uid>" in the temporary folder.
QString userServerPath(const QString& nameBase);
/// Makes sure the folder of the server path exists, is a folder (not a
/// link) of the current user and is closed to everybody else (creating it
/// 0700 when missing). On failure `problem` says why.
bool prepareUserFolder(const QString& serverPath, QString& problem);

} // namespace Libraries::View::Application
