/*
 * Checks that appending to a fixed buffer cuts the text at the capacity, keeps it terminated and
 * never writes beyond the end. A table covers narrow text, and a second test covers wide text and
 * chained calls.
 */
#include <ov/base/crash/TextAppender.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ov::detail::TextAppender;

TEST(TextAppender, KeepsWhatFitsAndStaysTerminated)
{
    struct Case {
        std::size_t capacity;
        std::vector<const char*> pieces;
        std::string expected;
    };
    const Case cases[] = {
        { 16, { "Detected ", "crash" }, "Detected crash" },
        { 6, { "abc", "defgh" }, "abcde" }, // cut at capacity - 1
        { 6, { "abcde", "f", "g" }, "abcde" }, // full: later pieces are dropped
        { 1, { "abc" }, "" }, // only the terminator fits
        { 8, { nullptr, "ab", nullptr }, "ab" }, // null pieces do nothing
        { 8, { "", "x" }, "x" },
    };
    for (const Case& c : cases) {
        // One extra '#' sits just behind the capacity the appender is told about; if it changes,
        // the appender wrote too far.
        std::vector<char> buffer(c.capacity + 1, '#');
        TextAppender<char> appender(buffer.data(), c.capacity);
        for (const char* piece : c.pieces)
            appender.append(piece);
        EXPECT_EQ(std::string(appender.text()), c.expected);
        EXPECT_EQ(appender.length(), c.expected.size());
        EXPECT_EQ(buffer[c.capacity], '#') << "wrote past the capacity";
    }
}

TEST(TextAppender, AppendsWideText)
{
    wchar_t buffer[5];
    TextAppender<wchar_t> appender(buffer, 5);
    appender.append(L"\u00e9t\u00e9").append(L'!').append(L"??");
    EXPECT_EQ(std::wstring(appender.text()), L"\u00e9t\u00e9!");
}

} // namespace
