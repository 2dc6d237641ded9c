/*
 * Sorts the arguments in one pass into guard switch, data folder and file name; a later folder or
 * file replaces an earlier one.
 */
#include <Main/CommandLine.h>

namespace Vistrel {

CommandLine parseCommandLine(const QStringList& arguments)
{
    static const QString disableGuard = QStringLiteral("--disable-sig");
    static const QString dataRootPrefix = QStringLiteral("--appdir=");
    CommandLine commandLine;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.compare(disableGuard, Qt::CaseInsensitive) == 0)
            commandLine.guardDisabled = true;
        else if (argument.startsWith(dataRootPrefix, Qt::CaseSensitive))
            commandLine.dataRoot = argument.mid(dataRootPrefix.size());
        else {
            // Unknown options land here too: with "a.lumf --x" the file is "--x", index 2.
            commandLine.fileToOpen = argument;
            commandLine.fileArgument = i;
        }
    }
    return commandLine;
}

} // namespace Vistrel
