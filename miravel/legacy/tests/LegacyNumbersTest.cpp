/*
 * Pins down which texts the number parsers accept. The OrZero functions want exactly one number
 * and turn anything else into 0, so a caller cannot tell "0" from bad text; the strict count
 * throws instead.
 */
#include <miravel/legacy/LegacyNumbers.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace MIRAVEL::legacy::common {
namespace {

struct IntCase {
    const wchar_t* text;
    int expected;
};

TEST(LegacyNumbers, IntegersAreExactlyOneNumberOrZero)
{
    // Blanks may come before the number and after a single sign, but not behind it. 2147483648 is
    // one above the int range and gives 0.
    const IntCase cases[] = {
        { L"42", 42 },
        { L"  42", 42 },
        { L"+42", 42 },
        { L" + 42", 42 },
        { L"++42", 0 },
        { L"42 ", 0 },
        { L"4 2", 0 },
        { L"2147483648", 0 },
        { L"-2147483648", -2147483647 - 1 },
        { L"", 0 },
        { L"\u00e942", 0 },
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(parseIntOrZero(c.text), c.expected) << std::wstring(c.text).size();
}

TEST(LegacyNumbers, DoublesAreExactlyOneNumberOrZero)
{
    EXPECT_EQ(parseDoubleOrZero(L"1.5e3"), 1500.0);
    EXPECT_EQ(parseDoubleOrZero(L"1,5"), 0.0);
    EXPECT_EQ(parseDoubleOrZero(L"1.5f"), 0.0);
    EXPECT_EQ(parseDoubleOrZero(L"-0.25"), -0.25);
    EXPECT_EQ(parseDoubleOrZero(" +12.5"), 12.5);
    EXPECT_EQ(parseDoubleOrZero("12.5 "), 0.0);
}

TEST(LegacyNumbers, StrictCountNamesTheTextAndType)
{
    try {
        parseCountStrict(L"");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        // rfind with position 0 tests for a prefix; the type name that follows is left open.
        EXPECT_EQ(
            std::string(error.what()).rfind("failed to interpret \"\" as a number of type ", 0), 0u)
            << error.what();
    }
    EXPECT_THROW(parseCountStrict(L"-3"), std::invalid_argument);
    EXPECT_THROW(parseCountStrict(L"99999999999999999999"), std::out_of_range);
    // Unlike the OrZero functions, the strict count ignores text after the digits.
    EXPECT_EQ(parseCountStrict(L" +12abc"), 12u);
}

} // namespace
} // namespace MIRAVEL::legacy::common
