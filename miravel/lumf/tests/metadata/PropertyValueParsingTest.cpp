/*
 * Pins down how text becomes a value. parseValue chooses its rule by a type name and falls back to
 * zero, false or the text itself when the text does not fit, without a warning. parseDateTime and
 * parseBool instead tell the caller by their return value whether the text was accepted.
 */
#include <lumf/metadata/PropertyValueParsing.h>

#include "../LogCapture.h"
#include "ValueTestSupport.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/time_parsers.hpp>

#include <cmath>
#include <limits>

using lumf::LumfPropertyValue;
using Severity = base::logging::Severity;

TEST(PropertyValueParsing, ValuesByTypeName)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // Type names and boolean words match in any case, but " yes" fails because words are not
    // trimmed. Numbers allow a space in front and none behind, so " +7" is 7 and "7 " is 0. One
    // past the int maximum gives 0 rather than the clamped maximum, and so does a decimal beyond
    // the float range, though "inf" is accepted. Untyped text is tried as a decimal and as a date
    // before it stays text, so "04-03-2021" comes back in ISO form.
    const struct {
        std::wstring text;
        std::wstring type;
        LumfPropertyValue value;
    } cases[] = {
        { L"YES", L"boolean", true },
        { L"True", L"Boolean", true },
        { L"no", L"BOOLEAN", false },
        { L"FALSE", L"Boolean", false },
        { L"1", L"Boolean", true },
        { L"2", L"Boolean", false },
        { L" yes", L"Boolean", false },
        { L"12abc", L"Integer", std::int32_t(0) },
        { L" +7", L"integer", std::int32_t(7) },
        { L"+-5", L"Integer", std::int32_t(-5) },
        { L"7 ", L"Integer", std::int32_t(0) },
        { L"2147483647", L"Integer", std::int32_t(2147483647) },
        { L"2147483648", L"Integer", std::int32_t(0) },
        { L"1e3", L"Decimal", 1000.0f },
        { L"1,5", L"Decimal", 0.0f },
        { L"inf", L"Decimal", infinity },
        { L"-1e39", L"Decimal", 0.0f },
        // A non-ASCII digit is no digit.
        { L"\u0661", L"Decimal", 0.0f },
        { L"3.5", L"String", std::wstring(L"3.5") },
        { L"yes", L"Enumeration", std::wstring(L"yes") },
        // Untyped: the decimal rule goes first, so whole numbers become floats.
        { L"3.5", L"", 3.5f },
        { L"42", L"", 42.0f },
        { L"hello", L"", std::wstring(L"hello") },
        { L"hello", L"Structure", std::wstring(L"hello") },
        { L"04-03-2021", L"", std::wstring(L"2021-03-04T00:00:00") },
    };
    for (const auto& c : cases) {
        // A new capture for each row ties a logged warning to the text that caused it.
        lumf::test::LogCapture log;
        const LumfPropertyValue value = lumf::parseValue(c.text, c.type);
        EXPECT_EQ(value, c.value) << "'" << ::testing::PrintToString(c.text) << "' as "
                                  << ::testing::PrintToString(c.type);
        EXPECT_TRUE(log.texts(Severity::warning).empty());
    }
}

TEST(PropertyValueParsing, RecognisedDatesAreLoggedInIsoForm)
{
    lumf::test::LogCapture log;
    // A date is returned as text, not as a time type. The rewriting is logged as information, not
    // as a warning.
    EXPECT_EQ(lumf::parseValue(L"2021/03/04 05:06:07", L"DateTime"),
        LumfPropertyValue(std::wstring(L"2021-03-04T05:06:07")));
    EXPECT_EQ(log.texts(Severity::info),
        std::vector<std::wstring> { L"recognized 2021/03/04 05:06:07 as date and converted to "
                                    L"iso standard 2021-03-04T05:06:07" });
}

TEST(PropertyValueParsing, DatesByFourFormats)
{
    using boost::posix_time::ptime;
    using boost::posix_time::time_from_string;
    const struct {
        std::wstring text;
        bool parsed;
        // Null for texts that must be refused; it is read only when parsing is expected to
        // succeed.
        const char* instant;
    } cases[] = {
        { L"2021-03-04T05:06:07", true, "2021-03-04 05:06:07" },
        { L"2021-03-04 05:06:07", true, "2021-03-04 05:06:07" },
        { L"2021/03/04 05:06:07", true, "2021-03-04 05:06:07" },
        { L"04-03-2021", true, "2021-03-04 00:00:00" },
        // What follows the parsed part is not read.
        { L"2021-03-04T05:06:07Z and more", true, "2021-03-04 05:06:07" },
        // The first formats need a time; the last reads the day first.
        { L"2021-03-04", false, nullptr },
        { L"31-02-2021", false, nullptr },
        { L"2021/03/04", false, nullptr },
        { L"99-99-9999", false, nullptr },
        { L"", false, nullptr },
        { L"-:/T", false, nullptr },
    };
    for (const auto& c : cases) {
        // Starts without a date, so the check after a refused text shows that nothing was written,
        // not even from a partly matching format.
        ptime instant(boost::posix_time::not_a_date_time);
        EXPECT_EQ(lumf::parseDateTime(c.text, instant), c.parsed)
            << ::testing::PrintToString(c.text);
        if (c.parsed)
            EXPECT_EQ(instant, time_from_string(c.instant)) << ::testing::PrintToString(c.text);
        else
            EXPECT_TRUE(instant.is_not_a_date_time()) << ::testing::PrintToString(c.text);
    }
}

TEST(PropertyValueParsing, BooleansAreTheNumbersZeroAndOne)
{
    // The whole number decides, so " +01" is 1 and "-0" is 0. 257 must be refused, although its
    // lowest byte is 1. Words are refused here too, even though parseValue accepts "True" for a
    // Boolean.
    const struct {
        std::wstring text;
        bool parsed;
        bool value;
    } cases[] = {
        { L"0", true, false },
        { L"1", true, true },
        { L" +01", true, true },
        { L"-0", true, false },
        { L"2", false, false },
        { L"-1", false, false },
        { L"257", false, false },
        { L"1.0", false, false },
        { L"true", false, false },
        { L"", false, false },
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so success without an assignment is
        // caught.
        bool value = !c.value;
        const bool parsed = lumf::parseBool(c.text, value);
        EXPECT_EQ(parsed, c.parsed) << ::testing::PrintToString(c.text);
        // After a refusal the content of value is left open, so it is not compared.
        if (parsed) {
            EXPECT_EQ(value, c.value) << ::testing::PrintToString(c.text);
        }
    }
}
