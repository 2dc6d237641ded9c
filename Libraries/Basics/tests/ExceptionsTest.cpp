/*
 * Pins down the texts, codes and details of the exception family, and the conversions between
 * byte, wide and Latin-1 text beneath them. Most message wording is checked in one table, where
 * the wide message and its narrow what() form are compared for the same object. The remaining
 * tests cover what a text cannot show: paths that keep their bytes, system error codes that keep
 * their meaning, and copies and lists of exceptions.
 */
#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Exceptions/LumfException.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Basics/TextConversion.h>

#include <boost/filesystem/exception.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

using namespace Libraries::Basics;
using namespace Libraries::Basics::Exceptions;

namespace {

// The wording of system errors belongs to the C library, so the expected text is taken from there
// rather than written out.
std::wstring systemText(int error)
{
    return utf8ToWString(std::generic_category().message(error));
}

// One row of the message table. As make returns the base class by value, a derived exception is
// sliced on the way out, so its finished message has to live in Exception itself.
struct MessageCase {
    const char* title;
    std::function<Exception()> make;
    std::wstring expected;
};

} // namespace

TEST(Exceptions, MessagesFollowTheirCodeTables)
{
    // The table's lambdas capture these errors by reference and run only in the loop below, so the
    // errors must outlive it.
    const std::filesystem::filesystem_error denied(
        "mkdir", "/a", std::make_error_code(std::errc::permission_denied));
    // Boost has its own error type, unrelated to the standard one; both kinds must lead to the
    // same sort of message.
    const boost::filesystem::filesystem_error missing("stat", boost::filesystem::path("x"),
        boost::system::error_code(ENOENT, boost::system::generic_category()));
    const boost::filesystem::filesystem_error twoPaths("copy", boost::filesystem::path("s"),
        boost::filesystem::path("t"),
        boost::system::error_code(EEXIST, boost::system::generic_category()));
    const std::vector<MessageCase> cases = {
        { "file not found", [] { return FilesystemException(FileNotFound, "/data/a.lumf"); },
            L"The file \"/data/a.lumf\" was not found." },
        { "write protected", [] { return FilesystemException(FileWriteProtected, "/b"); },
            L"The file \"/b\" is write protected." },
        { "copy names both paths",
            [] { return FilesystemException(FileNotCopied, "/s.lumf", "/t/s.lumf"); },
            L"The file \"/s.lumf\" could not be copied to \"/t/s.lumf\"." },
        { "no unique name", [] { return FilesystemException(NoUniqueFileName, "/d/n"); },
            L"No unique filename found for \"/d/n\"." },
        { "a byte of a name that is not UTF-8 shows as a replacement",
            [] { return FilesystemException(FileNotFound, "/d/Caf\xe9"); },
            L"The file \"/d/Caf\uFFFD\" was not found." },
        { "unknown file-system code",
            [] { return FilesystemException(FilesystemExceptionCode(99), "/x"); },
            L"File system exception 99." },
        { "code text and system text",
            [&] { return FilesystemException(FolderNotCreated, "/a", &denied); },
            L"The folder \"/a\" could not be created. " + systemText(EACCES) + L"." },
        { "system text and its path",
            [&] { return FilesystemException(SystemErrorOnly, &missing); },
            systemText(ENOENT) + L": \"x\"" },
        { "system text and both paths",
            [&] { return FilesystemException(SystemErrorOnly, &twoPaths); },
            systemText(EEXIST) + L": \"s\", \"t\"" },
        { "version too old", [] { return LumfException(VersionTooOld, L"p", L"", L"", L"0.9"); },
            L"The Lumf file \"p\" has version 0.9. Editing and other manipulations are only "
            L"supported for Lumf file versions 1.0 and above." },
        { "rename names both materials",
            [] { return LumfException(MaterialNotRenamed, L"/f.lumf", L"old", L"new"); },
            L"The material \"old\" could not be renamed to \"new\" in the file \"/f.lumf\"." },
        { "material not found", [] { return LumfException(MaterialNotFound, L"/f.lumf", L"m"); },
            L"Material \"m\" not found in file \"/f.lumf\"." },
        { "unknown material-file code",
            [] { return LumfException(LumfExceptionCode(42), L"/f.lumf"); },
            L"Lumf exception 42." },
        { "format without path", [] { return FileFormatException(L"", L"bad header"); },
            L"The file has an invalid format (bad header)." },
        { "format with path, no reason", [] { return FileFormatException(L"/c.xml", L""); },
            L"The file \"/c.xml\" has an invalid format." },
        { "internal", [] { return InternalException(L"boom"); }, L"Internal error: boom" },
    };
    for (const MessageCase& c : cases) {
        const Exception exception = c.make();
        EXPECT_EQ(exception.message(), c.expected) << c.title;
        // Characters beyond Latin-1 turn into question marks here: the U+FFFD of the replacement
        // case is compared as "?".
        EXPECT_EQ(std::string(exception.what()), toLatin1(c.expected)) << c.title;
    }
}

TEST(Exceptions, WhatIsLatin1WithQuestionMarksWhileTheMessageKeepsEveryCharacter)
{
    // The first and fourth letters of the folder name lie above U+00FF and become "?" in what(),
    // while U+00F3 and U+00E9 fit into one byte each.
    const FilesystemException error(FileNotFound, std::filesystem::path(u8"/d/Łódź é.lumf"));
    EXPECT_EQ(error.message(), L"The file \"/d/\u0141\u00f3d\u017a \u00e9.lumf\" was not found.");
    // The literal is split because a hex escape takes in all the hex digits that follow it, and
    // the next letter, d, is one.
    EXPECT_EQ(std::string(error.what()),
        "The file \"/d/?\xF3"
        "d? \xE9.lumf\" was not found.");
}

TEST(Exceptions, PathsKeepEveryByteOfNamesThatAreNotUtf8)
{
    // Both names read as the same word, once with a lone Latin-1 byte and once in UTF-8. If the
    // wide form merged them, one exception could end up pointing at the other file.
    const std::filesystem::path latin1("/d/Caf\xe9.lumf");
    const std::filesystem::path twin("/d/Caf\xc3\xa9.lumf");
    const FilesystemException error(FileNotCopied, latin1, twin);
    EXPECT_EQ(toPath(error.path()), latin1);
    EXPECT_EQ(toPath(error.targetPath()), twin);
    const std::filesystem::filesystem_error missing(
        "open", latin1, std::error_code(ENOENT, std::generic_category()));
    // The temporary exception lives until the end of the full expression, so the pointer from
    // systemError() is still valid while toPath reads path1.
    EXPECT_EQ(toPath(FilesystemException(SystemErrorOnly, &missing).systemError()->path1), latin1);
}

TEST(Exceptions, FamilyCodesDetailsAndCopies)
{
    // Both bases are checked at compile time, so losing either one stops the build.
    static_assert(std::is_base_of_v<std::exception, Exception>);
    static_assert(std::is_base_of_v<ov::Error, Exception>);
    const FileFormatException format(L"/p", L"reason");
    const FileFormatException copy = format;
    EXPECT_EQ(copy.details(), L"reason");
    EXPECT_EQ(copy.path(), L"/p");
    EXPECT_EQ(std::string(copy.what()), std::string(format.what()));
    // The bare number fixes the enumerator's value; adding a code in front of FileNotReadable
    // would fail here.
    EXPECT_EQ(FilesystemException(FileNotReadable, "/r").code(), 5);
    EXPECT_EQ(InternalException(L"d").details(), L"d");
    // Without an underlying system error there is a null pointer, so callers have to test it
    // before reading the code.
    EXPECT_EQ(FilesystemException(FileNotFound, "/x").systemError(), nullptr);
    // The error's code is kept, so the user interface can tell its meaning.
    const std::filesystem::filesystem_error busy(
        "remove", "/d", std::error_code(EBUSY, std::generic_category()));
    EXPECT_EQ(FilesystemException(SystemErrorOnly, &busy).systemError()->code,
        std::errc::device_or_resource_busy);
    // Boost's categories are separate objects from the standard ones. The comparison with
    // std::errc holds only if the code is carried over into a matching standard category.
    const boost::filesystem::filesystem_error denied(
        "open", "/e", boost::system::error_code(EACCES, boost::system::system_category()));
    EXPECT_EQ(FilesystemException(FileNotReadable, &denied).systemError()->code,
        std::errc::permission_denied);

    const ExceptionList list({ std::make_exception_ptr(InternalException(L"1")),
        std::make_exception_ptr(InternalException(L"2")),
        std::make_exception_ptr(InternalException(L"3")) });
    EXPECT_EQ(list.getExceptionCount(), 3u);
    EXPECT_NE(list.getException(2), nullptr);
    // With three entries the valid indices are 0 to 2; one past the end gives null instead of
    // throwing.
    EXPECT_EQ(list.getException(3), nullptr);
    EXPECT_TRUE(list.message().empty());
}

TEST(TextConversion, Utf8FallsBackToBytesAndLatin1MarksWhatItCannotHold)
{
    EXPECT_EQ(utf8ToWString("\xC3\xA9"), L"\u00e9");
    // A lone 0xE9 is not valid UTF-8, so it is taken as the Latin-1 character of that value. File
    // names in messages behave differently: there the same byte shows as U+FFFD.
    EXPECT_EQ(utf8ToWString("\xE9"), L"\u00e9");
    EXPECT_EQ(utf8ToWString("a\xFF"
                            "b"),
        L"a\u00ff"
        L"b");
    // Each wide character that does not fit gives one "?". The emoji counts once because wchar_t
    // has 32 bits on Linux.
    EXPECT_EQ(toLatin1(L"\u00e9\u0141\U0001F600x"), "\xE9??x");
}
