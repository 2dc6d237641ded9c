/*
 * Checks parseCommandLine against a table of argument lists, comparing the four parsed values for
 * each. The table fixes that --disable-sig counts in capitals too, that --appdir= counts in lower
 * case alone, and that the last argument which is no option becomes the file.
 */
#include <Main/CommandLine.h>

#include <gtest/gtest.h>

namespace {

using Vistrel::CommandLine;
using Vistrel::parseCommandLine;

struct Case {
    const char* name;
    QStringList arguments;
    QString file;
    QString dataRoot;
    bool guardDisabled;
    // Index of the file in `arguments`, where the program path is 0, so 0 stands for no file. In
    // the third case b.lumf has index 5, because options and the earlier file are counted as well.
    int fileArgument = 0;
};

TEST(CommandLine, OptionsAndTheLastFileArgument)
{
    const QString program = QStringLiteral("/opt/lumf-viewer");
    // In the third case --APPDIR=/x is a file argument like a.lumf, and b.lumf replaces both,
    // while the data root stays /tmp/r.
    const std::vector<Case> cases {
        { "no arguments", { program }, {}, {}, false },
        { "program path alone is never a file", { QStringLiteral("x.lumf") }, {}, {}, false },
        { "options in capitals: the guard off, the data root a file",
            { program, QStringLiteral("--DISABLE-SIG"), QStringLiteral("--appdir=/tmp/r"),
                QStringLiteral("a.lumf"), QStringLiteral("--APPDIR=/x"), QStringLiteral("b.lumf") },
            QStringLiteral("b.lumf"), QStringLiteral("/tmp/r"), true, 5 },
        { "an empty data root sets none", { program, QStringLiteral("--appdir=") }, {}, {}, false },
        { "a later data root replaces an earlier",
            { program, QStringLiteral("--appdir=/a"), QStringLiteral("--appdir=/b") }, {},
            QStringLiteral("/b"), false },
        { "two files: the second", { program, QStringLiteral("a.lumf"), QStringLiteral("b.lumf") },
            QStringLiteral("b.lumf"), {}, false, 2 },
        { "the guard off and a file",
            { program, QStringLiteral("--disable-sig"), QStringLiteral("c.lumf") },
            QStringLiteral("c.lumf"), {}, true, 2 },
        { "a capital --APPDIR= alone is the file", { program, QStringLiteral("--APPDIR=/x") },
            QStringLiteral("--APPDIR=/x"), {}, false, 1 },
        { "an option after the file",
            { program, QStringLiteral("d.lumf"), QStringLiteral("--disable-sig") },
            QStringLiteral("d.lumf"), {}, true, 1 },
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, which would otherwise not tell which row of
        // the table failed.
        SCOPED_TRACE(c.name);
        const CommandLine parsed = parseCommandLine(c.arguments);
        EXPECT_EQ(parsed.fileToOpen, c.file);
        EXPECT_EQ(parsed.dataRoot, c.dataRoot);
        EXPECT_EQ(parsed.guardDisabled, c.guardDisabled);
        EXPECT_EQ(parsed.fileArgument, c.fileArgument);
    }
}

} // namespace
