/*
 * Checks which paths the three path option classes accept, and how they store, convert, compare
 * and copy them. For each test the fixture makes a temporary folder with a regular file, a
 * subfolder and a named pipe, plus a path where nothing exists. The routes into an option differ:
 * setPath and assignment from another option apply the class's rule, while name-value text is
 * stored without it. Extension sets and the demand for an existing file shape that rule and also
 * belong to the option's identity.
 */
#include "TempFolder.h"
#include "TestOptions.h"

#include <ov/options/DirectoryPathOption.h>
#include <ov/options/FilePathOption.h>
#include <ov/options/PathOption.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ov::options {
namespace {

using testing::TempFolder;
using testing::TestOption;

class PathOptions : public ::testing::Test {
protected:
    // Must stay the first member: members are initialized in declaration order, and the paths
    // below are created inside this folder.
    TempFolder temp;
    const fs::path file = temp.file("a.png", "x");
    const fs::path folder = temp.folder("dir");
    const fs::path pipe = temp.fifo("pipe");
    // Only composed, never created, so that tests can use a path with no entry behind it.
    const fs::path missing = temp.path() / "missing.png";
};

TEST_F(PathOptions, WhichPathsEachClassAccepts)
{
    TestOption<PathOption> any(L"G", L"N");
    TestOption<FilePathOption> fileOption(L"G", L"N");
    TestOption<DirectoryPathOption> directory(L"G", L"N");
    struct Case {
        fs::path path;
        bool anyAccepts, fileAccepts, directoryAccepts;
    };
    // A missing path suits all three classes, since nothing on disk contradicts the expected type.
    // The existing entries are judged by what they are.
    const Case cases[] = {
        { file, true, true, false },
        { folder, true, false, true },
        { missing, true, true, true },
        { pipe, false, false, false }, // neither regular file nor directory
        { fs::path(), false, false, false },
    };
    for (const auto& c : cases) {
        // Pointers to the common base let one loop drive the three classes while each applies its
        // own rule.
        const std::pair<PathOption*, bool> checks[] = { { &any, c.anyAccepts },
            { &fileOption, c.fileAccepts }, { &directory, c.directoryAccepts } };
        for (const auto& [option, accepted] : checks) {
            option->setPath(c.path);
            // A refused path leaves the option empty and does not keep the previous one. The
            // directory option, for example, holds the missing path when the pipe arrives and ends
            // up with none.
            EXPECT_EQ(option->getPath(), accepted ? c.path : fs::path()) << c.path;
            EXPECT_EQ(option->hasValidValue(), accepted) << c.path;
        }
    }
}

TEST_F(PathOptions, EveryExtensionSetMustHoldTheExtension)
{
    TestOption<FilePathOption> option(L"G", L"N", FilePathOption::ExtensionSet { ".png", ".jpg" });
    // Adds a second set beside the first instead of merging them. An extension must be in both, so
    // .jpg, found only in the first, is refused.
    option.addAllowedExtensions({ ".png" });
    const std::pair<const char*, bool> cases[] = {
        { "x.png", true },
        { "x.jpg", false },
        { "x.PNG", false },
        { "x", false },
        { ".png", false }, // a leading dot only: no extension
        { "x.tar.png", true },
        { "x.png.", false },
    };
    for (const auto& [name, accepted] : cases) {
        option.setPath(temp.path() / name);
        EXPECT_EQ(option.hasValidValue(), accepted) << name;
    }

    // Drops both sets, after which an extension that neither of them held is accepted.
    option.clearAllowedExtensions();
    option.setPath(temp.path() / "x.anything");
    EXPECT_TRUE(option.hasValidValue());
    option.setAllowAllExtensions(false);
    // The standard library gives the name "x." the extension ".", so a set holding just the dot
    // admits it. For the same reason "x.png." failed above.
    option.addAllowedExtensions({ "." });
    option.setPath(temp.path() / "x.");
    EXPECT_TRUE(option.hasValidValue());
}

TEST_F(PathOptions, RequiringAnExistingFile)
{
    TestOption<FilePathOption> option(L"G", L"N");
    option.setRequireExistingFile(true);
    option.setPath(missing);
    EXPECT_FALSE(option.hasValidValue());
    option.setPath(file);
    EXPECT_TRUE(option.hasValidValue());
    option.setPath(folder);
    EXPECT_FALSE(option.hasValidValue()); // an invalid path clears a valid one
}

TEST_F(PathOptions, NameValueTextIsStoredWithoutTheRule)
{
    TestOption<FilePathOption> option(L"G", L"N", FilePathOption::ExtensionSet { ".png" });
    const std::wstring folderText = utf8_to_wstring(folder.string());
    // A folder without the .png extension breaks this option's rule twice, and setPath would
    // refuse it, yet the text route stores it and reports it as valid.
    EXPECT_TRUE(option.tryAssign(OptionNameValue { L"G/N", folderText }));
    EXPECT_EQ(option.getPath(), folder);
    EXPECT_TRUE(option.hasValidValue());
    // Empty text is accepted as an assignment but leaves the option without a valid value.
    EXPECT_TRUE(option.tryAssign(OptionNameValue { L"G/N", L"" }));
    EXPECT_FALSE(option.hasValidValue());
}

TEST_F(PathOptions, ValueTextUsesForwardSlashesAndUtf8Names)
{
    TestOption<PathOption> option(L"G", L"N");
    ASSERT_TRUE(option.tryAssign(OptionNameValue { L"G/N", L"C:\\data\\caf\u00e9.png" }));
    // On a POSIX system a backslash is an ordinary character, so the stored path keeps it, and the
    // accented letter becomes its two UTF-8 bytes. Forward slashes appear only when the path is
    // turned back into text.
    EXPECT_EQ(option.getPath().string(), "C:\\data\\caf\xc3\xa9.png");
    EXPECT_EQ(option.getNameValue().value, L"C:/data/caf\u00e9.png");
    EXPECT_EQ(option.getValue().untranslated(), L"C:/data/caf\u00e9.png");

    // A name that is not UTF-8 keeps its bytes through the name-value text,
    // never turning into the name they would read as in Latin-1 ("\u00ff"),
    // and shows its byte as U+FFFD.
    const fs::path foreign = temp.path() / "\xff.png";
    option.setPath(foreign);
    TestOption<PathOption> copy(L"G", L"N");
    ASSERT_TRUE(copy.tryAssign(option.getNameValue()));
    EXPECT_EQ(copy.getPath(), foreign);
    // Searches for the ending because the temporary folder's path comes before it.
    EXPECT_NE(option.getValue().untranslated().find(L"\uFFFD.png"), std::wstring::npos);
}

TEST_F(PathOptions, AssignmentFromAnotherOptionAppliesTheRule)
{
    TestOption<PathOption> source(L"G", L"N");
    TestOption<DirectoryPathOption> directorySource(L"G", L"N");
    TestOption<FilePathOption> target(L"G", L"N");
    TestOption<FilePathOption> fileSource(L"G", L"N");
    EXPECT_FALSE(target.tryAssign(source)); // other class

    fileSource.setRequireExistingFile(false);
    EXPECT_FALSE(target.tryAssign(fileSource)); // no valid value
    // Uses the text route because setPath would refuse a folder. The source now holds a value it
    // calls valid, but one that fails the target's rule.
    ASSERT_TRUE(fileSource.tryAssign(OptionNameValue { L"G/N", utf8_to_wstring(folder.string()) }));
    target.setPath(file);
    EXPECT_FALSE(target.tryAssign(fileSource)); // a folder is no file
    // A refused assignment keeps the old path, unlike a refused setPath, which clears it.
    EXPECT_EQ(target.getPath(), file);

    fileSource.setPath(missing);
    EXPECT_TRUE(target.tryAssign(fileSource));
    EXPECT_EQ(target.getPath(), missing);
    EXPECT_TRUE(target.isSameValue(fileSource));
}

TEST_F(PathOptions, ConfigurationIsPartOfTheOption)
{
    TestOption<FilePathOption> a(L"G", L"N", FilePathOption::ExtensionSet { ".png" });
    TestOption<FilePathOption> b(L"G", L"N", FilePathOption::ExtensionSet { ".png" });
    EXPECT_TRUE(a.isSameOption(b));
    // A second, equal set lets the same files through but still makes the options differ: b now
    // has two sets and a has one. Adding it to a as well restores equality.
    b.addAllowedExtensions({ ".png" });
    EXPECT_FALSE(a.isSameOption(b));
    a.addAllowedExtensions({ ".png" });
    EXPECT_TRUE(a.isSameOption(b));
    a.setRequireExistingFile(true);
    EXPECT_FALSE(a.isSameOption(b));
    // Undone first, so that the next difference comes from the extension setting alone.
    a.setRequireExistingFile(false);
    a.setAllowAllExtensions(true);
    EXPECT_FALSE(a.isSameOption(b));
}

TEST_F(PathOptions, FileSystemErrorsOtherThanAMissingEntryPropagate)
{
    // The overlong name makes the query itself fail. Were that taken for a missing entry, all
    // three classes would accept the path, so the error has to reach the caller.
    const fs::path tooLong = temp.path() / std::string(5000, 'x');
    TestOption<PathOption> any(L"G", L"N");
    TestOption<FilePathOption> fileOption(L"G", L"N");
    TestOption<DirectoryPathOption> directory(L"G", L"N");
    EXPECT_THROW(any.setPath(tooLong), fs::filesystem_error);
    EXPECT_THROW(fileOption.setPath(tooLong), fs::filesystem_error);
    EXPECT_THROW(directory.setPath(tooLong), fs::filesystem_error);
}

} // namespace
} // namespace ov::options
