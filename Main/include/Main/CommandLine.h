#pragma once

#include <QString>
#include <QStringList>

namespace Vistrel {

/// What the program's arguments ask for.
struct CommandLine {
    /// The last argument that is no option; empty for none.
    QString fileToOpen;
    /// Its index among the arguments, 0 for none: the file is opened by the
    /// argument's own bytes, as Qt's text shows a byte that is not UTF-8 as
    /// U+FFFD.
    int fileArgument = 0;
    /// After the last "--appdir="; empty for none (or an empty folder).
    QString dataRoot;
    /// "--disable-sig" in any letter case: no hand-over to, and none from,
    /// instances started without it.
    bool guardDisabled = false;
};

/// Reads the arguments as QCoreApplication::arguments gives them (the
/// program path first, skipped). "--appdir=" counts only in small letters;
/// written otherwise it names a file.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace Vistrel
