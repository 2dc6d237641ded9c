/*
 * Runs a table of texts through parseInteger and compares each result with an int or with nullopt.
 * A number too large for an int is refused, not clamped, and leading zeros do not count towards
 * its size.
 */
#include <miravel/utils/ParseInteger.h>

#include <gtest/gtest.h>

using MIRAVEL::utils::parseInteger;

TEST(ParseInteger, ReadsTheLeadingDecimalNumber)
{
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        { " 42", 42 },
        { "42abc", 42 },
        { "+ 7", 7 },
        { "\t\n+\v\f\r7", 7 },
        { "+-5", -5 },
        { "-+5", std::nullopt },
        { "++1", std::nullopt },
        { "--1", std::nullopt },
        { "- 1", std::nullopt },
        { "007", 7 },
        { "-0", 0 },
        { "2147483647", 2147483647 },
        { "2147483648", std::nullopt },
        { "-2147483648", -2147483647 - 1 },
        { "-2147483649", std::nullopt },
        { "99999999999999999999999", std::nullopt },
        { "00000000000000000000012", 12 },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "-", std::nullopt },
        { "x1", std::nullopt },
    };
    // The text is printed in quotes so that a failing empty or blank case can still be recognised.
    for (const auto& c : cases)
        EXPECT_EQ(parseInteger(c.text), c.expected) << '"' << c.text << '"';
}
