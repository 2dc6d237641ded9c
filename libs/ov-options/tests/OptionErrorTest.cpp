/*
 * Checks that failures caused by bad option values can be caught both as option errors and as the
 * fitting standard exceptions. A temporary folder provides a lacking file, a folder, an oversized
 * file and an overlong name, and each table row pairs one failing call with the type and, for
 * most, the message expected. A second test checks that a filesystem error still carries its path
 * and code.
 */
#include "TempFolder.h"
#include "TestOptions.h"

#include "ErrorFamilyTestSupport.h"

#include <ov/base/StringConversion.h>
#include <ov/options/BinaryDataOption.h>
#include <ov/options/DirectoryPathOption.h>
#include <ov/options/FilePathOption.h>
#include <ov/options/OptionError.h>
#include <ov/options/PathOption.h>
#include <ov/options/StringExpressionOption.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace ov::options {
namespace {

using testing::TempFolder;
using testing::TestOption;

using ov::testing::isA;

/// The value text given by name, then the value used: every way bad text
/// fails is an option error of the standard type the option documents.
TEST(OptionErrorTest, BadValueTextsFailAsOptionErrors)
{
    TempFolder temp;
    const fs::path folder = temp.folder("dir");
    const fs::path missing = temp.path() / "missing.bin";
    const fs::path large = temp.file("large.bin", std::string(20, 'x'));
    // A single name of 5000 characters is beyond what common file systems allow, so querying it is
    // an error and not just a report that nothing exists.
    const fs::path tooLong = temp.path() / std::string(5000, 'x');

    // The text the standard query gives for the overlong name.
    std::string fileSystemText;
    // The wording depends on the standard library and the path, so it is captured at run time
    // instead of written out.
    try {
        (void)fs::status(tooLong);
    } catch (const fs::filesystem_error& e) {
        fileSystemText = e.what();
    }
    // If the query did not throw, there would be no text to compare the overlong rows with, so the
    // test ends here.
    ASSERT_FALSE(fileSystemText.empty());

    // Assigning the text succeeds even when it names a lacking or unsuitable file. The file is
    // examined in getData, so the errors arise there.
    const auto dataOf = [](const std::wstring& text) {
        TestOption<BinaryDataOption> option(L"G", L"N");
        // Must come before getData: the limit of 10 bytes is what the 20-byte file exceeds.
        option.setMaximumFileSize(10);
        EXPECT_TRUE(option.tryAssign(OptionNameValue { L"G/N", text }));
        option.getData();
    };
    ov::testing::expectFamilyMembership<OptionError>({
        { "no data", [&] { dataOf(L""); }, isA<std::runtime_error>, true, "missing data" },
        { "missing file", [&] { dataOf(utf8_to_wstring(missing.string())); },
            isA<std::runtime_error>, true, "unable to open file " + missing.string() },
        { "folder", [&] { dataOf(utf8_to_wstring(folder.string())); }, isA<std::runtime_error>,
            true, "unable to read file " + folder.string() + ": not a regular file" },
        { "file over the limit", [&] { dataOf(utf8_to_wstring(large.string())); },
            isA<std::runtime_error>, true,
            "unable to read file " + large.string()
                + ": size of 20 bytes exceeds the limit of 10 bytes" },
        { "overlong path", [&] { TestOption<PathOption>(L"G", L"N").setPath(tooLong); },
            isA<fs::filesystem_error>, true, fileSystemText },
        { "overlong file path", [&] { TestOption<FilePathOption>(L"G", L"N").setPath(tooLong); },
            isA<fs::filesystem_error>, true, fileSystemText },
        { "overlong folder path",
            [&] { TestOption<DirectoryPathOption>(L"G", L"N").setPath(tooLong); },
            isA<fs::filesystem_error>, true, fileSystemText },
        // Delimiters are set by the calling code, never from a value text.
        { "empty delimiter",
            [] { TestOption<StringExpressionOption>(L"G", L"N").setVariableDelimiter(L""); },
            isA<std::invalid_argument>, false },
    });
}

TEST(OptionErrorTest, PathErrorsKeepThePathAndCode)
{
    TempFolder temp;
    const fs::path tooLong = temp.path() / std::string(5000, 'x');
    TestOption<FilePathOption> option(L"G", L"N");
    try {
        option.setPath(tooLong);
        // Without this, a call that throws nothing would skip the handler and let the test pass.
        ADD_FAILURE() << "nothing thrown";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.path1(), tooLong);
        // Compares with the portable error condition, so the platform's own error number does not
        // matter.
        EXPECT_EQ(e.code(), std::errc::filename_too_long);
    }
}

} // namespace
} // namespace ov::options
