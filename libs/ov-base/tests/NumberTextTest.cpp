/*
 * Checks the helpers that turn numbers into text and back. printNumber writes the shortest form,
 * while the readers differ in strictness: the result form tells where reading ended, the bool form
 * demands the whole text and the optional form ignores a tail. throwNumberParseError turns an
 * error code into an exception, and formatText, toWString and splitText are checked against
 * literal output. Many tests walk a table of inputs, and one fixture swaps the global locale for
 * the length of a test.
 */
#include <ov/base/NumberText.h>

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>

namespace {

using ov::formatText;
using ov::parseNumber;
using ov::printNumber;

TEST(PrintNumber, Integers)
{
    // The ends of the 64-bit ranges catch a detour through a narrower or a signed type, and a
    // minimum whose sign cannot be flipped without overflow.
    EXPECT_EQ(printNumber(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(printNumber(std::uint64_t { 0 }), "0");
    EXPECT_EQ(printNumber(-42), "-42");
    EXPECT_EQ(printNumber(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(PrintNumber, FloatsTakeTheShortestForm)
{
    struct Case {
        float value;
        const char* text;
    };
    // The shorter of fixed and scientific notation is expected. 10000 ties with 1e+04 at five
    // characters and stays fixed, while 100000 needs six against the five of 1e+05. Negative zero
    // keeps its sign, because the text has to read back to the same value.
    const Case cases[] = {
        { 0.1f, "0.1" },
        { 1e20f, "1e+20" },
        { 10000.0f, "10000" }, // a tie goes to fixed
        { 100000.0f, "1e+05" },
        { 1e-5f, "1e-05" },
        { -0.0f, "-0" },
        { 0.0f, "0" },
        { -2.5f, "-2.5" },
        { std::numeric_limits<float>::infinity(), "inf" },
        { -std::numeric_limits<float>::infinity(), "-inf" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(printNumber(c.value), c.text) << c.text;
}

TEST(PrintNumber, Doubles)
{
    EXPECT_EQ(printNumber(0.1), "0.1");
    // Fixed notation would need 22 digits here, against five characters in scientific notation.
    EXPECT_EQ(printNumber(1e21), "1e+21");
    EXPECT_EQ(printNumber(-0.0), "-0");
    EXPECT_EQ(printNumber(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(printNumber(90.0), "90");
}

TEST(PrintNumber, NaNSpellings)
{
    struct FloatCase {
        std::uint32_t bits;
        const char* text;
    };
    // In a float NaN, bit 0x00400000 marks it as quiet; with that bit clear the text says snan. A
    // negative quiet NaN with no other mantissa bit set is spelled -nan(ind), so 0xFFC00000 and
    // 0xFFC00001 differ in text although both are negative and quiet.
    const FloatCase floatCases[] = {
        { 0x7FC00000u, "nan" },
        { 0x7FC00001u, "nan" },
        { 0xFFC00001u, "-nan" },
        { 0xFFC00000u, "-nan(ind)" },
        { 0x7F800001u, "nan(snan)" },
        { 0xFF800001u, "-nan(snan)" },
    };
    // The NaN is built from its bits because the sign, the quiet bit and the payload all matter to
    // the spelling.
    for (const auto& c : floatCases)
        EXPECT_EQ(printNumber(std::bit_cast<float>(c.bits)), c.text) << std::hex << c.bits;

    struct DoubleCase {
        std::uint64_t bits;
        const char* text;
    };
    // The same rules apply to doubles, where the quiet bit is 0x0008000000000000.
    const DoubleCase doubleCases[] = {
        { 0x7FF8000000000000u, "nan" },
        { 0xFFF8000000000000u, "-nan(ind)" },
        { 0x7FF0000000000001u, "nan(snan)" },
    };
    for (const auto& c : doubleCases)
        EXPECT_EQ(printNumber(std::bit_cast<double>(c.bits)), c.text) << std::hex << c.bits;
}

TEST(PrintNumber, FloatTextReadsBackToTheSameValue)
{
    // These are the values where too few digits would show: both ends of the normal range, the
    // smallest denormal and a fraction with no finite binary form. 16777217 is 2^24 + 1, which a
    // float cannot hold, so the literal is already rounded to 16777216 before it is printed.
    const float values[] = { std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(), 1.0f / 3.0f, 16777217.0f, -123.456f };
    for (const float value : values) {
        const std::string text = printNumber(value);
        float back = 0;
        // The printed text is plain ASCII, so widening it character by character is enough. A
        // failed read stops the test, since back would hold no result to compare.
        ASSERT_TRUE(parseNumber(std::wstring(text.begin(), text.end()), back)) << text;
        EXPECT_EQ(back, value) << text;
    }
}

TEST(ParseNumberResult, UnsignedIntegers)
{
    struct Case {
        const wchar_t* text;
        std::errc error;
        std::uint64_t value;
        // Tells whether reading used up the whole text, apart from whether it found a number.
        bool endedAtEnd;
    };
    const std::errc ok {};
    const std::errc invalid = std::errc::invalid_argument;
    // Reading stops at the first character that does not belong to the number, and that is no
    // error once a digit was read. L"0x2D" therefore gives 0 and stops at the x, and L"42 " gives
    // 42 with the space left over. The last row is one above the largest 64-bit value.
    const Case cases[] = {
        { L" +42", ok, 42, true },
        { L"+ 42", ok, 42, true }, // white space after the plus is skipped too
        { L"\t\n42", ok, 42, true },
        { L"42 ", ok, 42, false },
        { L"0x2D", ok, 0, false },
        { L"18446744073709551615", ok, std::numeric_limits<std::uint64_t>::max(), true },
        { L"++42", invalid, 0, false },
        { L"+ +42", invalid, 0, false },
        { L"-1", invalid, 0, false },
        { L"\u0664", invalid, 0, false }, // a non-ASCII digit
        { L"", invalid, 0, true },
        { L" \t\r\n\v\f", invalid, 0, true },
        { L"18446744073709551616", std::errc::result_out_of_range, 0, true },
    };
    for (const auto& c : cases) {
        const auto result = parseNumber<std::uint64_t>(c.text);
        // Wide text cannot be streamed into the narrow failure message in C++20, so PrintToString
        // makes it readable there.
        EXPECT_EQ(result.error, c.error) << testing::PrintToString(std::wstring(c.text));
        // For failed reads just the error code is compared, so the value and endedAtEnd columns of
        // those rows are not checked.
        if (c.error == ok) {
            EXPECT_EQ(result.value, c.value) << testing::PrintToString(std::wstring(c.text));
            EXPECT_EQ(result.endedAtEnd, c.endedAtEnd)
                << testing::PrintToString(std::wstring(c.text));
        }
    }
}

TEST(ParseNumberResult, Floats)
{
    EXPECT_EQ(parseNumber<float>(L"1.5e3").value, 1500.0f);
    EXPECT_TRUE(parseNumber<float>(L"1.5e3").isCompleteNumber());
    EXPECT_EQ(parseNumber<float>(L"  +.5").value, 0.5f);
    // The largest float is about 3.4e38, so 1e39 is out of range for float and an ordinary value
    // for double.
    EXPECT_EQ(parseNumber<float>(L"1e39").error, std::errc::result_out_of_range);
    EXPECT_EQ(parseNumber<double>(L"1e39").value, 1e39);

    // "nan" is a number to the reader: range checks of callers must refuse it.
    const auto nan = parseNumber<float>(L"nan");
    EXPECT_TRUE(nan.isCompleteNumber());
    EXPECT_TRUE(std::isnan(nan.value));
    EXPECT_TRUE(std::isinf(parseNumber<float>(L"-INFINITY").value));
}

TEST(ParseNumberStrict, AcceptedTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    // White space may lead and may follow a plus sign, but the number has to run to the end of the
    // text. A point without digits after it, as in L"45.", still counts as part of the number.
    const std::pair<const wchar_t*, double> cases[] = {
        { L"45", 45 },
        { L" 45", 45 },
        { L"+45", 45 },
        { L"+ 45", 45 },
        { L"-45", -45 },
        { L"4.5e1", 45 },
        { L"inf", inf },
        { L"45.", 45 },
        { L"1E-2", 0.01 },
    };
    for (const auto& [text, expected] : cases) {
        double value = 0;
        EXPECT_TRUE(parseNumber(text, value)) << testing::PrintToString(std::wstring(text));
        EXPECT_EQ(value, expected) << testing::PrintToString(std::wstring(text));
    }
}

TEST(ParseNumberStrict, RefusedTextsLeaveTheValueAlone)
{
    // A tail of any kind refuses the text, even the single space in L"45 ", though leading white
    // space is accepted. L"- 45" fails because the gap is allowed after a plus but not after a
    // minus. The surrogate cases are split into two literals, since a hex escape would otherwise
    // swallow the digits that follow it.
    const wchar_t* const cases[] = { L"45 ", L"45\u00B0", L"++45", L"45,0", L"0x2D", L"", L"abc",
        L"1e999", L"- 45", L"\u0664\u0665",
        L"1\xDC00"
        L"2",
        L"4\xDFFF"
        L"5",
        L"\xDC00"
        L"45" };
    for (const wchar_t* text : cases) {
        // None of the texts starts with 7, so a value still equal to 7 shows that a failed read
        // wrote nothing, not even the 45 it had read from L"45,0".
        double value = 7;
        EXPECT_FALSE(parseNumber(text, value)) << testing::PrintToString(std::wstring(text));
        EXPECT_EQ(value, 7) << testing::PrintToString(std::wstring(text));
    }
}

TEST(ParseOptionalNumber, IgnoresWhatFollows)
{
    // Comparing the optional with a number also fails when it is empty, so a separate has_value
    // check is not needed.
    EXPECT_EQ(ov::parseOptionalNumber<double>(L"45\u00B0"), 45.0);
    EXPECT_EQ(ov::parseOptionalNumber<double>(L"45abc"), 45.0);
    EXPECT_EQ(ov::parseOptionalNumber<double>(L" +4.5e1 rest"), 45.0);
    EXPECT_FALSE(ov::parseOptionalNumber<double>(L"abc"));
    EXPECT_FALSE(ov::parseOptionalNumber<double>(L""));
    // A number that is out of range gives an empty optional, just like text without a number.
    EXPECT_FALSE(ov::parseOptionalNumber<float>(L"1e39"));
}

TEST(ThrowNumberParseError, ExceptionTypeFollowsTheCode)
{
    const std::wstring text = L"45\u00B0";
    // The message is narrow UTF-8, so the degree sign U+00B0 of the wide text appears as the two
    // bytes C2 B0.
    const std::string message = "failed to interpret \"45\xC2\xB0\" as a number of type float";

    // The expected exception type is a template parameter of the lambda, which is why the calls
    // below spell out operator().
    auto check = [&]<typename Expected>(int code) {
        try {
            ov::throwNumberParseError<float>(code, text);
        } catch (const Expected& e) {
            // Only the start of the message is compared, because std::system_error adds the
            // description of its code after it.
            EXPECT_EQ(std::string(e.what()).find(message), 0u) << e.what();
            return;
        } catch (...) {
        }
        // Reached when nothing was thrown or when the catch-all above swallowed an exception of
        // another type; the matching handler returns before this line.
        ADD_FAILURE() << "wrong or no exception for code " << code;
    };
    // Code 0, meaning no error was set, is treated like EINVAL. ERANGE has a type of its own, and
    // any other code, here EIO, travels inside a std::system_error.
    check.operator()<std::invalid_argument>(0);
    check.operator()<std::invalid_argument>(EINVAL);
    check.operator()<std::out_of_range>(ERANGE);
    check.operator()<std::system_error>(EIO);

    try {
        ov::throwNumberParseError<double>(EIO, L"x");
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), EIO);
    }
}

// A global locale that groups digits and writes a decimal comma, to show the
// helpers never take the user's locale.
struct CommaPunct : std::numpunct<wchar_t> {
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    // The string holds the character with value 3, not the digit: groups of three, so a stream
    // using this locale would write 1234567 as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

// Installs the comma locale before a test and restores the earlier one afterwards, so that tests
// running later in the same process do not inherit it.
class UnderCommaLocale : public testing::Test {
protected:
    void SetUp() override
    {
        // global() returns the locale it replaces, which is kept for TearDown. The new locale
        // takes ownership of the facet, so there is no matching delete.
        m_previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    }
    void TearDown() override { std::locale::global(m_previous); }

private:
    std::locale m_previous;
};

TEST_F(UnderCommaLocale, ToWStringUsesTheClassicLocale)
{
    // A stream that took the global locale would give 1.234,5 here.
    EXPECT_EQ(ov::toWString(1234.5), L"1234.5");
    EXPECT_EQ(ov::toWString(1234567), L"1234567");
    EXPECT_EQ(ov::toWString(std::wstring(L"a b")), L"a b");
    EXPECT_EQ(formatText(L"%.1f x %.1f mm", 1234.0, 7.5), L"1234.0 x 7.5 mm");
}

TEST(SplitText, TokensAreMaximalRunsOfNonSeparators)
{
    using Tokens = std::vector<std::wstring>;
    // The separators form a set of characters, not one string: in L"x1; y2 ;z3" a semicolon and a
    // space next to each other make a single gap. Separators at the ends or in a row produce no
    // empty tokens.
    const std::tuple<const wchar_t*, const wchar_t*, Tokens> cases[] = {
        { L",a,,b,", L",", Tokens { L"a", L"b" } },
        { L"a", L",", Tokens { L"a" } },
        { L",", L",", Tokens {} },
        { L"", L",", Tokens {} },
        { L"x1; y2 ;z3", L" ;", Tokens { L"x1", L"y2", L"z3" } },
    };
    for (const auto& [text, separators, expected] : cases)
        EXPECT_EQ(ov::splitText(text, separators), expected)
            << testing::PrintToString(std::wstring(text));
}

TEST(FormatText, DirectivesWriteLikeAStreamSetUpByThem)
{
    // The texts are formatted while the table is built, so an exception from any row ends the test
    // before the first comparison.
    struct Case {
        std::wstring actual;
        const wchar_t* expected;
    };
    // The value's own type decides how it is written, and the directive just sets flags, width and
    // precision. In L"%gas%g" the directive ends at the g and "as" is literal text. 3.05f is
    // stored slightly below 3.05 and so rounds to 3.0, and %g keeps six significant digits, which
    // turns 1234567 into 1.23457e+06. A precision on a string cuts it, so %.2s of "part" gives
    // "pa".
    const Case cases[] = {
        { formatText(L"%.1f x %.1f mm", 10.0, 7.5), L"10.0 x 7.5 mm" },
        { formatText(L"%.1f mm", 3.05f), L"3.0 mm" },
        { formatText(L"%g\u00B0", 60.0), L"60\u00B0" },
        { formatText(L"%g\u00B0/%g\u00B0", 45.0, 7.5), L"45\u00B0/7.5\u00B0" },
        { formatText(L"%gas%g", 45.0, -15.0), L"45as-15" },
        { formatText(L"az%g", 90.0), L"az90" },
        { formatText(L"%g", 1234567.0), L"1.23457e+06" },
        { formatText(L"%g", 0.0001), L"0.0001" },
        { formatText(L"%.6f, %.6f, %.6f, %.6f", 0.5, 1.0, -2.25, 1e-7),
            L"0.500000, 1.000000, -2.250000, 0.000000" },
        // a double given to "%d" keeps the stream's default notation
        { formatText(L"%d/%d", 45.0, 12.5), L"45/12.5" },
        { formatText(L"Unidentified Altair-%d", 30u), L"Unidentified Altair-30" },
        { formatText(L"[%5.1f]", 3.14159), L"[  3.1]" },
        { formatText(L"[%-5d]", 42), L"[42   ]" },
        { formatText(L"[%05d]", -42), L"[-0042]" },
        { formatText(L"%x %X %o", 255, 255, 8), L"ff FF 10" },
        { formatText(L"%+d % d", 5, 5), L"+5  5" },
        { formatText(L"%e", 1500.0), L"1.500000e+03" },
        { formatText(L"%s and %.2s", std::wstring(L"all"), std::wstring(L"part")), L"all and pa" },
        { formatText(L"%2% before %1%", 1, 2), L"2 before 1" },
        { formatText(L"100%%"), L"100%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);

    // A narrow format string gives narrow text under the same rules, and an unsigned std::size_t
    // is accepted by %d.
    EXPECT_EQ(formatText("%f mm is outside the supported aperture range", 1.5),
        "1.500000 mm is outside the supported aperture range");
    EXPECT_EQ(formatText("normal index %d is outside the supported range", std::size_t { 3 }),
        "normal index 3 is outside the supported range");
}

TEST(FormatText, MismatchedDirectivesAreRefused)
{
    // The directives and the values have to match exactly, and a mismatch throws instead of giving
    // partly filled text.
    EXPECT_THROW(formatText(L"%g", 1.0, 2.0), std::invalid_argument); // too many values
    EXPECT_THROW(formatText(L"%g %g", 1.0), std::invalid_argument); // too few values
    EXPECT_THROW(formatText(L"%g %1%", 1.0), std::invalid_argument); // mixed forms
    EXPECT_THROW(formatText(L"50%", 1.0), std::invalid_argument); // unterminated
    EXPECT_THROW(formatText(L"%y", 1.0), std::invalid_argument); // unknown type
    EXPECT_THROW(formatText(L"%0%", 1.0), std::invalid_argument); // no argument 0
}

} // namespace
