/*
 * Exercises an option whose value is either a file path or bytes held in memory. The first tests
 * cover the in-memory side: the data text with its base64 part, the display text and comparison.
 * The fixture tests then use real files in a temporary folder to cover reading, caching, the size
 * limit, and the switch between path and data. Assigning a path by text succeeds without reading
 * the file, so file errors are expected from getData().
 */
#include "TempFolder.h"
#include "TestOptions.h"

#include <ov/options/BinaryDataOption.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace ov::options {
namespace {

using testing::TempFolder;
using testing::TestOption;
using DataOption = TestOption<BinaryDataOption>;

std::vector<std::byte> bytes(const std::string& text)
{
    std::vector<std::byte> result;
    for (const char c : text)
        result.push_back(static_cast<std::byte>(c));
    return result;
}

// Returns the text of a std::runtime_error, or a marker that matches none of the expected messages
// if the action throws nothing. Exceptions of other types pass through and fail the test.
std::string message(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

const std::wstring prefix = L"data:application/octet-stream;base64,";

TEST(BinaryDataOption, DataTextsRoundTrip)
{
    // One, two and three bytes cover both padding lengths and no padding. The last case needs the
    // explicit length 3, because its first byte is zero and would otherwise end the string. Its
    // bytes 00 FF 10 split into the six-bit values 0, 15, 60 and 16, which are A, P, 8 and Q.
    const std::pair<std::string, const wchar_t*> cases[] = {
        { "", L"" },
        { "f", L"Zg==" },
        { "fo", L"Zm8=" },
        { "foo", L"Zm9v" },
        { "foobar", L"Zm9vYmFy" },
        { std::string("\0\xff\x10", 3), L"AP8Q" },
    };
    for (const auto& [data, base64] : cases) {
        DataOption option(L"G", L"N");
        option.setData(bytes(data));
        EXPECT_TRUE(option.hasValidValue());
        const OptionNameValue pair = option.getNameValue();
        EXPECT_EQ(pair.value, prefix + base64);

        DataOption back(L"G", L"N");
        ASSERT_TRUE(back.tryAssign(pair));
        EXPECT_EQ(back.getData(), bytes(data));
        EXPECT_TRUE(back.getPath().empty());
        EXPECT_TRUE(back.isSameValue(option));
    }
}

TEST(BinaryDataOption, TextsThatAreNotDataTexts)
{
    DataOption option(L"G", L"N");
    option.setData(bytes("abc"));
    // A lone surrogate inside the base64 text is no part of it.
    for (const wchar_t* bad :
        { L"YW Jj", L"YW-j", L"YWJjZ", L"\u00e9WJj", L"YW\xDC00Jj", L"YWJj\xDFFF" }) {
        // The prefix matches here, so the text must be treated as broken data and not fall back to
        // being a path. The cases include a space, the "-" of the URL-safe alphabet and a length
        // that is no multiple of four. A refusal has to leave the earlier bytes in place.
        EXPECT_FALSE(option.tryAssign(OptionNameValue { L"G/N", prefix + bad })) << bad;
        EXPECT_EQ(option.getData(), bytes("abc")) << bad;
    }

    // Another letter case is no data text: the text is a path.
    ASSERT_TRUE(
        option.tryAssign(OptionNameValue { L"G/N", L"Data:application/octet-stream;base64,YWJj" }));
    EXPECT_EQ(option.getPath(), fs::path("Data:application/octet-stream;base64,YWJj"));
    // The text now names a file that is not expected to exist, so the read fails; the earlier
    // bytes "abc" must not come back.
    EXPECT_THROW(option.getData(), std::runtime_error);
}

TEST(BinaryDataOption, DisplaysTheSizeOfInMemoryData)
{
    DataOption option(L"G", L"N");
    option.setData(std::vector<std::byte>(1500));
    // 1500 bytes are shown as 2 kB, so the size is not simply cut down to whole kilobytes.
    EXPECT_EQ(option.getValue().untranslated(), L"2 kB in-memory data");
    EXPECT_EQ(testing::translatedWithContext(option.getValue()),
        L"[ov::options::BinaryDataOption]2 kB in-memory data");
}

TEST(BinaryDataOption, EmptyInMemoryDataIsAValue)
{
    DataOption option(L"G", L"N");
    // Having no value and having zero bytes are different states: the first makes getData() throw,
    // while the second is valid and written as the prefix alone.
    EXPECT_EQ(message([&] { option.getData(); }), "missing data");
    option.setData({});
    EXPECT_TRUE(option.hasValidValue());
    EXPECT_EQ(option.getNameValue().value, prefix);
    EXPECT_TRUE(option.getData().empty());
}

TEST(BinaryDataOption, DifferentBytesAreDifferentValues)
{
    DataOption a(L"G", L"N");
    DataOption b(L"G", L"N");
    a.setData(bytes("abc"));
    b.setData(bytes("abd"));
    EXPECT_FALSE(a.isSameValue(b));
    // Taking the value of the other option makes the two equal again, which shows that the
    // difference lay in the bytes and not in the identity.
    EXPECT_TRUE(b.tryAssign(a));
    EXPECT_TRUE(a.isSameValue(b));
}

// The test framework builds a new fixture object for each test, so files written by one test do
// not show up in another.
class BinaryDataFiles : public ::testing::Test {
protected:
    TempFolder temp;
};

TEST_F(BinaryDataFiles, ReadsFilesCompletely)
{
    for (const std::size_t size :
        { std::size_t { 0 }, std::size_t { 102400 }, std::size_t { 250001 } }) {
        std::string content(size, '\0');
        // Because 7 and 256 have no common factor, the content runs through all 256 byte values
        // before it repeats. Zero bytes, line ends and bytes above 127 therefore all occur, and a
        // read in text mode or one that stops at a zero would show.
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i * 7);
        // A new option for each size starts without cached content, although the file name stays
        // the same.
        DataOption option(L"G", L"N");
        option.setPath(temp.file("data.bin", content));
        ASSERT_TRUE(option.hasValidValue());
        EXPECT_EQ(option.getData(), bytes(content)) << size;
    }
}

TEST_F(BinaryDataFiles, PathAndInMemoryDataExcludeEachOther)
{
    const fs::path file = temp.file("a.bin", "file");
    DataOption option(L"G", L"N");
    option.setData(bytes("memory"));
    // Setting a path must drop the bytes in memory; otherwise getData() would still return
    // "memory" and the exchange text would be a data text.
    option.setPath(file);
    EXPECT_EQ(option.getData(), bytes("file"));
    EXPECT_EQ(option.getNameValue().value, utf8_to_wstring(file.string()));

    option.setData(bytes("memory"));
    EXPECT_TRUE(option.getPath().empty());

    // Assigning a path as text has to displace in-memory data just as setPath() does.
    ASSERT_TRUE(option.tryAssign(OptionNameValue { L"G/N", utf8_to_wstring(file.string()) }));
    EXPECT_EQ(option.getData(), bytes("file"));
}

TEST_F(BinaryDataFiles, ANewPathIsReadAgain)
{
    DataOption option(L"G", L"N");
    option.setPath(temp.file("a.bin", "first"));
    EXPECT_EQ(option.getData(), bytes("first"));
    option.setPath(temp.file("b.bin", "second"));
    EXPECT_EQ(option.getData(), bytes("second"));

    DataOption other(L"G", L"N");
    other.setPath(temp.file("c.bin", "third"));
    EXPECT_EQ(other.getData(), bytes("third"));
    // The option has already cached "second", so copy assignment must drop that cache along with
    // the old path.
    option = other;
    EXPECT_EQ(option.getData(), bytes("third"));

    // The content stays cached until the value changes.
    temp.file("c.bin", "changed");
    EXPECT_EQ(option.getData(), bytes("third"));
    // A copy takes over the path but not the cached content, so it reads the file again and sees
    // "changed" while the original still returns "third".
    const DataOption copy(option);
    EXPECT_EQ(copy.getData(), bytes("changed"));
}

TEST_F(BinaryDataFiles, ConcurrentReadsAgree)
{
    DataOption option(L"G", L"N");
    option.setPath(temp.file("a.bin", std::string(300000, 'z')));
    // Sized before the threads start, so the references they hold stay valid and each thread
    // writes only its own element.
    std::vector<std::vector<std::byte>> results(4);
    std::vector<std::thread> threads;
    // Nothing has read the file yet, so the four calls may overlap in the first read, when the
    // cache is being filled. Results that are partial or mixed would differ from the expected
    // content.
    for (auto& result : results)
        threads.emplace_back([&option, &result] { result = option.getData(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, bytes(std::string(300000, 'z')));
}

// A name/value text can name anything; only regular files within the size
// limit are read.
TEST_F(BinaryDataFiles, RefusesWhatIsNoRegularFileOrTooLarge)
{
    DataOption option(L"G", L"N");
    option.setMaximumFileSize(1000);
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so without
    // the check on the file type these cases could hang instead of failing.
    const std::pair<fs::path, const char*> cases[] = {
        { "/dev/zero", "unable to read file /dev/zero: not a regular file" },
        { temp.fifo("pipe"), "not a regular file" },
        { temp.folder("dir"), "not a regular file" },
        { temp.file("big.bin", std::string(1001, 'x')), "exceeds the limit of 1000 bytes" },
        { temp.path() / "missing.bin", "unable to open file " },
    };
    for (const auto& [path, expected] : cases) {
        ASSERT_TRUE(option.tryAssign(OptionNameValue { L"G/N", utf8_to_wstring(path.string()) }));
        const std::string what = message([&] { option.getData(); });
        EXPECT_NE(what.find(expected), std::string::npos) << what;
        // Each message must also name the path, including the cases whose expected text above does
        // not contain it.
        EXPECT_NE(what.find(path.string()), std::string::npos) << what;
    }

    // The limit is inclusive: 1000 bytes are read, while the 1001 bytes above were refused.
    option.setPath(temp.file("fits.bin", std::string(1000, 'x')));
    EXPECT_EQ(option.getData().size(), 1000u);
    EXPECT_EQ(
        BinaryDataOption::defaultMaximumFileSize, DataOption(L"G", L"N").getMaximumFileSize());
}

TEST_F(BinaryDataFiles, AssignmentFromAnotherOptionTakesPathOrData)
{
    DataOption source(L"G", L"N");
    DataOption target(L"G", L"N");
    EXPECT_FALSE(target.tryAssign(source)); // nothing to take

    source.setPath(temp.file("a.bin", "file"));
    ASSERT_TRUE(target.tryAssign(source));
    EXPECT_EQ(target.getPath(), source.getPath());

    // The target holds a path at this point, so taking in-memory data must also clear that path.
    source.setData(bytes("memory"));
    ASSERT_TRUE(target.tryAssign(source));
    EXPECT_TRUE(target.getPath().empty());
    EXPECT_EQ(target.getData(), bytes("memory"));

    // The path rule of the target decides.
    TestOption<BinaryDataOption> pngOnly(L"G", L"N");
    // The source holds bytes in memory, which have no file extension; the differing settings alone
    // cause the refusal.
    pngOnly.setAllowAllExtensions(false);
    pngOnly.addAllowedExtensions({ ".png" });
    EXPECT_FALSE(pngOnly.tryAssign(source)); // another option: other extension settings
}

} // namespace
} // namespace ov::options
